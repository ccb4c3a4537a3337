#pragma once
// The net pay dialogue: input form, result screen with its printout, pension comparison.
#include "screen/flow.h"

struct Program;

// Runs the dialogue from one of its entry points (NetPayForm, NetPayRedraw,
// NetPayNextCase, ResultKeyPrompt, PensionComparison) until it leaves it.
Entry run_net_pay(Program& p, Entry entry);
