#include "batch/CommandLineConversion.h"

namespace pv::batch {

OSErr ConvertFromCommandLine(const CommandLineJob& job, std::FILE* out) {
    // Nothing is loaded or converted: batch conversion is not built yet.
    std::fprintf(out, "error: batch conversion is not available yet, %zu file(s) not converted\n",
                 job.sources.size());
    std::fflush(out);
    return unimpErr;
}

}  // namespace pv::batch
