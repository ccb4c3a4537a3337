#pragma once
// The number entry rules of the form's fields, as the field editor applies them.
#include "payroll/number_entry.h"

namespace format {
using brixo95::check_number_entry;
using brixo95::EntryFault;
using brixo95::fits_integer_places;
using brixo95::number_of_entry;
}  // namespace format
