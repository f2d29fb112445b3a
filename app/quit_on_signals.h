#pragma once
// A clean end of the event loop on the signals that end a desktop session.

#include <QObject>

// Ends the event loop cleanly on SIGTERM, SIGINT and SIGHUP (the end of a desktop session):
// the handler only writes to a pipe, which the event loop reads.
class QuitOnSignals : public QObject {
  Q_OBJECT

 public:
  // Throws std::runtime_error when the pipe or the handlers cannot be set up.
  explicit QuitOnSignals(QObject* parent = nullptr);
  ~QuitOnSignals() override;
  QuitOnSignals(const QuitOnSignals&) = delete;
  QuitOnSignals& operator=(const QuitOnSignals&) = delete;
};
