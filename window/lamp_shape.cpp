#include "lamp_shape.h"
