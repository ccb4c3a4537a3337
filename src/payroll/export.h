#pragma once
// What the calculation library shows to the programs that link it; everything else stays
// inside it when it is built with hidden visibility.
#if defined(__GNUC__)
#define BRIXO95_API __attribute__((visibility("default")))
#else
#define BRIXO95_API
#endif
