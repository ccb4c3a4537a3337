#pragma once
// Direktversicherung: the case once more with a company pension contribution paid out of
// the wage, side by side with the result, the savings and the export file Direkt.dat.
#include <string>

#include "netpay/direkt_dat.h"
#include "screen/flow.h"

struct Program;

// The comparison from the result screen's "V" until it is left.
Entry run_pension_comparison(Program& p);
