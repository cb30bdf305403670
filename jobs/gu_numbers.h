// The GU counters a job takes its two acceptance numbers from, as the job builder is given them
// when it is made (jobs::CodePoolsDb over the database pools; tests answer from a list).
#pragma once

#include <string>

namespace vorn::jobs {

class GuNumbers {
public:
    virtual ~GuNumbers() = default;
    // The next GU number of the SMART or the MARKET counter: "0000" digits, or "****". `take`
    // names the job and batch it is for: outside test mode the number is reserved for it before
    // the counter commits, and the same take gets it again (after a restart too) until
    // guNumberKept tells that the job's journal holds it.
    virtual std::string guCodeOBTAIN(bool smart, const std::string& take) = 0;
    virtual void guNumberKept(const std::string& take, const std::string& number) = 0;
    // A job dropped before any of its documents was made used the take's number for nothing:
    // it is held for the take again, so the next job of the take gets it.
    virtual void guNumberReturned(const std::string& take, bool smart,
                                  const std::string& number) = 0;
};

} // namespace vorn::jobs
