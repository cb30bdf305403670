// What the job builder and the job runs ask of the running server.
#pragma once

#include <string>

namespace vorn::jobs {

// What the builder and the job runs ask of the running server's window. app/ implements every
// member with the server's routines; tests bind recorders. The mode switch (setAUTO) and the
// warning mails are the shell's settings host and the back office's notices, handed in.
class JobHost {
public:
    virtual ~JobHost() = default;
    virtual bool modoTEST() = 0;
    // Whether automatic mode is on (timAUTO running).
    virtual bool automatic() = 0;
    // The manual-mode timer timALL stopped (false) or started.
    virtual void setTimALL(bool running) = 0;
    // Lets the message loop run for about `ms` milliseconds (a job waiting for the next
    // minute); tests move their clock here.
    virtual void pause(int ms) = 0;
};

} // namespace vorn::jobs
