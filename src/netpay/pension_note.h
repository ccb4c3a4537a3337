#pragma once

namespace netpay {

// The footnote of the company pension comparison's taxes, on the screen and on the page.

// The ° after "Lohn-/Kirchensteuer" points to it.
inline constexpr const char* kTaxesIncludeSurcharge = "°einschl. Solidaritätszuschlag";

}  // namespace netpay
