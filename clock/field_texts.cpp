/*
 * Defines the four shared field strings once; each starts out empty.
 */
#include "field_texts.h"

namespace tarvello {

std::string StundeText;
std::string MinuteZText;
std::string MinuteEText;
std::string SekundeText;

}  // namespace tarvello
