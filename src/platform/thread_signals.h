#pragma once
// Threads that only compute leave the stop signals to the thread that started them: its
// handlers run there, and its blocked waits (the key wait, the wait for the PDFs) are cut
// short by them. A thread started while a StopSignalsBlocked is alive inherits the mask.
#include <pthread.h>

#include <csignal>

namespace thread_signals {

class StopSignalsBlocked {
public:
    StopSignalsBlocked() {
        sigset_t stops;
        sigemptyset(&stops);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGWINCH}) sigaddset(&stops, sig);
        pthread_sigmask(SIG_BLOCK, &stops, &previous_);
    }
    ~StopSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignalsBlocked(const StopSignalsBlocked&) = delete;
    StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

}  // namespace thread_signals
