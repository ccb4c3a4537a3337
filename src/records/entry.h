#pragma once
// Values on the command line read as the form's number fields read them (the core's schema).
#include "payroll/schema.h"

namespace records {

using brixo95::Entry;
using brixo95::in_quotes;
using brixo95::read_entry;
using brixo95::trimmed;

}  // namespace records
