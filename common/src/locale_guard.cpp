#include "mrs/locale_guard.h"

#include <clocale>

namespace mrs {
void useCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
}  // namespace mrs
