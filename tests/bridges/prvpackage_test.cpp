#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "bridges/PrvPackage.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A package in a private folder: Pkg/Contents/MacOS/pixvane is the executable.
class PrvPackage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.Made());
        root_ = tempDir_.String();
        contents_ = root_ + "/Pkg/Contents";
        fs::create_directories(contents_ + "/MacOS");
        std::ofstream(contents_ + "/MacOS/pixvane") << "";
        pv::bridges::SetApplicationExecutablePathForTesting(contents_ + "/MacOS/pixvane");
    }
    void TearDown() override {
        pv::bridges::SetApplicationExecutablePathForTesting("");
    }
    // The folder a folder FSSpec stands for.
    static std::string FolderOf(const FSSpec& spec) {
        std::string path;
        EXPECT_EQ(pv::files::DirIDToPath(spec.parID, path), noErr);
        return path;
    }
    FSSpec SpecOf(const std::string& path) const {
        FSSpec spec;
        const OSErr err = pv::files::PathToSpec(path, spec);
        EXPECT_TRUE(err == noErr || err == fnfErr) << err;
        return spec;
    }

    pvtest::TempDir tempDir_{"pv-package"};
    std::string root_;
    std::string contents_;
};

TEST_F(PrvPackage, TheToolFolderIsPlugsElseFrameworks) {
    const struct {
        const char* name;
        bool plugs, frameworks, plugsIsFile;
        OSErr status;
        const char* expected;  // below Contents
    } rows[] = {
        {"both", true, true, false, noErr, "/MacOS/plugs"},
        {"plugs only", true, false, false, noErr, "/MacOS/plugs"},
        {"frameworks only", false, true, false, noErr, "/Frameworks"},
        {"plugs is a file", false, true, true, noErr, "/Frameworks"},
        {"neither", false, false, false, fnfErr, nullptr},
    };
    for (const auto& r : rows) {
        fs::remove_all(contents_ + "/MacOS/plugs");
        fs::remove_all(contents_ + "/Frameworks");
        if (r.plugs) fs::create_directory(contents_ + "/MacOS/plugs");
        if (r.plugsIsFile) std::ofstream(contents_ + "/MacOS/plugs") << "x";
        if (r.frameworks) fs::create_directory(contents_ + "/Frameworks");
        FSSpec spec;
        EXPECT_EQ(PrvGetHelperFolderSpec(spec), r.status) << r.name;
        if (!r.expected) continue;
        EXPECT_EQ(spec.vRefNum, kPVVolumeRefNum) << r.name;
        EXPECT_EQ(spec.name.length(), 0) << r.name;
        EXPECT_EQ(FolderOf(spec), contents_ + r.expected) << r.name;
    }
}

TEST_F(PrvPackage, TheResourcesFolder) {
    FSSpec spec;
    EXPECT_EQ(PrvGetResourcesFolderSpec(spec), fnfErr);
    fs::create_directory(contents_ + "/Resources");
    ASSERT_EQ(PrvGetResourcesFolderSpec(spec), noErr);
    EXPECT_EQ(FolderOf(spec), contents_ + "/Resources");
    EXPECT_EQ(spec.name.length(), 0);

    // Without the test hook the running program's own folder is used.
    pv::bridges::SetApplicationExecutablePathForTesting("");
    std::string exe;
    ASSERT_EQ(pv::bridges::ApplicationExecutablePath(exe), noErr);
    EXPECT_EQ(exe, fs::read_symlink("/proc/self/exe").string());
}

// Installed, the program in <prefix>/bin finds its data in
// <prefix>/share/pixvane; without that folder, or from a folder not named
// "bin" (the build tree), the folder above its own is the contents folder.
TEST_F(PrvPackage, AnInstalledProgramKeepsItsDataInSharePixvane) {
    const std::string prefix = root_ + "/prefix";
    fs::create_directories(prefix + "/bin");
    fs::create_directories(prefix + "/share/pixvane/Resources");
    fs::create_directories(prefix + "/share/pixvane/Frameworks");
    fs::create_directories(root_ + "/build/share/pixvane");
    const struct {
        const char* executable;  // below the private folder
        const char* contents;
    } rows[] = {
        {"/prefix/bin/pixvane", "/prefix/share/pixvane"},
        {"/build/pixvane", "/"},
        {"/Pkg/Contents/MacOS/pixvane", "/Pkg/Contents"},
    };
    for (const auto& r : rows) {
        pv::bridges::SetApplicationExecutablePathForTesting(root_ + r.executable);
        std::string contents;
        ASSERT_EQ(pv::bridges::PackageContentsPath(contents), noErr) << r.executable;
        EXPECT_EQ(contents, r.contents == std::string("/") ? root_ : root_ + r.contents) << r.executable;
    }
    pv::bridges::SetApplicationExecutablePathForTesting(prefix + "/bin/pixvane");
    FSSpec spec;
    ASSERT_EQ(PrvGetResourcesFolderSpec(spec), noErr);
    EXPECT_EQ(FolderOf(spec), prefix + "/share/pixvane/Resources");
    ASSERT_EQ(PrvGetHelperFolderSpec(spec), noErr);
    EXPECT_EQ(FolderOf(spec), prefix + "/share/pixvane/Frameworks");
    // A bin folder without share/pixvane beside it: the folder above.
    fs::remove_all(prefix + "/share/pixvane");
    std::string contents;
    ASSERT_EQ(pv::bridges::PackageContentsPath(contents), noErr);
    EXPECT_EQ(contents, prefix);
}

// The permissions /proc/self/maps gives for the mapping that starts at p.
std::string MappingPermissions(const void* p) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    char start[32];
    std::snprintf(start, sizeof start, "%lx-", reinterpret_cast<unsigned long>(p));
    while (std::getline(maps, line))
        if (line.rfind(start, 0) == 0) return line.substr(line.find(' ') + 1, 4);
    return {};
}

TEST_F(PrvPackage, MapsAWholeFileReadOnly) {
    const std::string path = root_ + "/data.bin";
    std::string bytes(10000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 + 7);
    std::ofstream(path, std::ios::binary) << bytes;

    const UInt8* address = reinterpret_cast<const UInt8*>(1);
    SInt32 length = -1;
    ASSERT_EQ(PrvMapFileSpec(SpecOf(path), address, length), 0);
    ASSERT_NE(address, nullptr);
    ASSERT_EQ(length, 10000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(address), std::size_t(length)), bytes);
    EXPECT_EQ(MappingPermissions(address), "r--s");

    const UInt8* copy = address;
    EXPECT_EQ(PrvUnmapFile(address, length), 0);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(PrvUnmapFile(address, length), 0);  // nil: nothing to do
    // The same address again is no longer a mapping of ours: left alone.
    EXPECT_EQ(PrvUnmapFile(copy, length), EINVAL);
    EXPECT_NE(copy, nullptr);
    // Neither is any other address.
    const UInt8* stack = reinterpret_cast<const UInt8*>(&length);
    EXPECT_EQ(PrvUnmapFile(stack, 4), EINVAL);
}

TEST_F(PrvPackage, MappingFailuresGiveAStatusAndNoAddress) {
    std::ofstream(root_ + "/empty") << "";
    fs::create_directory(root_ + "/folder");
    FSSpec unknownFolder;
    unknownFolder.vRefNum = kPVVolumeRefNum;
    unknownFolder.parID = 0x7FFFFFF0;
    unknownFolder.name = Str63("x");
    const struct { const char* name; FSSpec spec; SInt32 status; } rows[] = {
        {"missing", SpecOf(root_ + "/missing"), ENOENT},
        {"empty", SpecOf(root_ + "/empty"), EINVAL},
        {"folder", SpecOf(root_ + "/folder"), EISDIR},
    };
    for (const auto& r : rows) {
        const UInt8* address = reinterpret_cast<const UInt8*>(1);
        SInt32 length = 5;
        EXPECT_EQ(PrvMapFileSpec(r.spec, address, length), r.status) << r.name;
        EXPECT_EQ(address, nullptr) << r.name;
        EXPECT_EQ(length, 0) << r.name;
    }
    const UInt8* address = nullptr;
    SInt32 length = 0;
    EXPECT_LT(PrvMapFileSpec(unknownFolder, address, length), 0);  // the path's status
    EXPECT_EQ(address, nullptr);
}

// A named pipe with a camera file's name (a folder the browser draws may
// hold one) is refused at once: opening it to read would wait for a writer
// that never comes.
TEST_F(PrvPackage, ANamedPipeIsRefusedWithoutWaiting) {
    const std::string path = root_ + "/pipe.CR2";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const FSSpec spec = SpecOf(path);
    auto mapped = std::async(std::launch::async, [spec] {
        const UInt8* address = reinterpret_cast<const UInt8*>(1);
        SInt32 length = 5;
        const SInt32 status = PrvMapFileSpec(spec, address, length);
        return status == EINVAL && address == nullptr && length == 0;
    });
    const bool waited = mapped.wait_for(std::chrono::seconds(3)) != std::future_status::ready;
    if (waited) {
        // Let the blocked open go on so that the test can end.
        const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) close(writer);
    }
    EXPECT_FALSE(waited) << "the mapping waited for a writer";
    EXPECT_TRUE(mapped.get());
}

}  // namespace
