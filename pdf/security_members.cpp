// The standard security handler of the output: the cipher that the object writer calls for
// every string and stream while protection is on.
#include "pdf/detail/security_handler.h"
#include "pdf/security.h"

namespace vorn::pdf {

void SecurityHandler::InstallCipher() { InstallStandardCipher(state_); }

} // namespace vorn::pdf
