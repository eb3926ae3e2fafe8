// The "C" locale object shared by the conversions of this library.
#pragma once
#include <locale.h>

namespace mrs::detail {
locale_t cLocale();
}
