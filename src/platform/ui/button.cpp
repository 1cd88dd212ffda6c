#include "platform/ui/button.h"
