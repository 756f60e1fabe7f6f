// Test seam of the per-format options dialogs (FormatOptionDialogs.h): a
// guard whose routine sees every options, split and movie-frame dialog once
// its items are set and it is shown, before it waits for the first hit.
#pragma once

#include <functional>

#include "platform/ui/Dialogs.h"

namespace pv::formatoptions::detail {

class ScopedDialogWatch {
public:
    explicit ScopedDialogWatch(std::function<void(DialogRef)> watch);
    ~ScopedDialogWatch();
    ScopedDialogWatch(const ScopedDialogWatch&) = delete;
    ScopedDialogWatch& operator=(const ScopedDialogWatch&) = delete;

private:
    std::function<void(DialogRef)> previous_;
};

}  // namespace pv::formatoptions::detail
