// The About box's machine name and its dialog's items.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/utsname.h>

#include "foundation/AboutBox.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"

namespace {

TEST(AboutBox, MachineNameFromTheSystemOrEmpty) {
    const auto file = std::filesystem::temp_directory_path() / ("pv-about-" + std::to_string(getpid()));
    {
        std::ofstream out(file);
        out << "Workstation 5000  \nsecond line\n";
    }
    pv::about::SetMachineNameFileForTesting(file.string());
    EXPECT_EQ(pv::about::MachineName(), "Workstation 5000");
    std::filesystem::remove(file);
    EXPECT_EQ(pv::about::MachineName(), "") << "no name from the system: empty";
    // The About box's row then names the processor and the system instead
    // of staying empty.
    struct utsname u{};
    ASSERT_EQ(uname(&u), 0);
    EXPECT_EQ(pv::about::ComputerText(), std::string(u.machine) + ", " + u.sysname + " " + u.release);
    pv::about::SetMachineNameFileForTesting("");
}

TEST(AboutBox, ResourcesAreThere) {
    // The dialog, its text and the pictures' own copies.
    for (auto [type, id] : {std::pair<ResType, ResID>{'DLOG', 128}, {'DITL', 128}, {'TEXT', 420}, {'PNG ', 1631},
                            {'PNG ', 1632}}) {
        Handle h = GetResource(type, id);
        EXPECT_NE(h, nullptr) << id;
        if (h) ReleaseResource(h);
    }
}

}  // namespace
