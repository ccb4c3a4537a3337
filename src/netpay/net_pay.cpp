#include "netpay/net_pay.h"

Entry run_net_pay(Program&, Entry) { return Entry::MainMenuTop; }
