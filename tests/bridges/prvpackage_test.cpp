#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
#include <vector>

#include "bridges/PrvPackage.h"
#include "support/sanitizers.h"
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

// Files of one byte and of sizes at a page's edges map whole, each byte as
// the file holds it, and unmap cleanly.
TEST_F(PrvPackage, SmallAndPageEdgeFilesMapWhole) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    for (const std::size_t size : {std::size_t(1), std::size_t(2), page - 1, page, page + 1}) {
        SCOPED_TRACE(size);
        const std::string path = root_ + "/edge" + std::to_string(size) + ".bin";
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 13 + 0x5A);
        std::ofstream(path, std::ios::binary) << bytes;
        const UInt8* address = nullptr;
        SInt32 length = 0;
        ASSERT_EQ(PrvMapFileSpec(SpecOf(path), address, length), 0);
        ASSERT_NE(address, nullptr);
        ASSERT_EQ(std::size_t(length), size);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(address), size), bytes);
        EXPECT_EQ(PrvMappedFileStatus(address), 0);
        EXPECT_EQ(PrvUnmapFile(address, length), 0);
        EXPECT_EQ(address, nullptr);
    }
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


// What a forked child did: its exit status, or the signal that ended it.
struct ChildEnd {
    bool exited = false;
    int code = -1;
    int signal = 0;
};
template <typename Body>
ChildEnd InChild(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        alarm(30);  // never a hanging test
        _exit(body());
    }
    ChildEnd end;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return end;
    end.exited = WIFEXITED(status);
    end.code = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

// Another program cuts a mapped file short (as cp or truncate over it do):
// reading the mapping past the new end is no crash. What lies before the end
// reads as the file, the rest as zeros, and the mapping says the file was not
// read whole; a later mapping of the file is whole again. The first touch
// happens in a child, so that a fault ends only the child.
TEST_F(PrvPackage, AFileCutShortWhileMappedReadsAsAnErrorNotACrash) {
    const std::string path = root_ + "/cut.ORF";
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    std::string bytes(5 * page + 100, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251 + 1);
    std::ofstream(path, std::ios::binary) << bytes;
    const std::size_t kept = page + page / 2;

    const UInt8* address = nullptr;
    SInt32 length = 0;
    ASSERT_EQ(PrvMapFileSpec(SpecOf(path), address, length), 0);
    ASSERT_EQ(std::size_t(length), bytes.size());
    EXPECT_EQ(PrvMappedFileStatus(address), 0);
    ASSERT_EQ(truncate(path.c_str(), off_t(kept)), 0);
    // Every byte, from the last page back (the parsers of camera files read
    // the end first), through the mapping as PrvMapFileSpec gave it.
    auto readAll = [&] {
        int wrong = 0;
        for (std::size_t i = std::size_t(length); i-- > 0;) {
            const char want = i < kept ? bytes[i] : '\0';
            if (char(address[i]) != want) ++wrong;
        }
        return wrong;
    };
    const ChildEnd end = InChild([&] { return readAll() == 0 && PrvMappedFileStatus(address) == EIO ? 0 : 1; });
    EXPECT_TRUE(end.exited) << "the child was ended by signal " << end.signal;
    EXPECT_EQ(end.code, 0) << "the bytes or the status were wrong";
    if (!end.exited) {
        PrvUnmapFile(address, length);
        return;
    }
    // The same here, now that it is known to end well.
    EXPECT_EQ(readAll(), 0);
    EXPECT_EQ(PrvMappedFileStatus(address), EIO);
    EXPECT_EQ(PrvUnmapFile(address, length), EIO);
    EXPECT_EQ(address, nullptr);

    ASSERT_EQ(PrvMapFileSpec(SpecOf(path), address, length), 0);
    EXPECT_EQ(std::size_t(length), kept);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(address), kept), bytes.substr(0, kept));
    EXPECT_EQ(PrvMappedFileStatus(address), 0);
    EXPECT_EQ(PrvUnmapFile(address, length), 0);

    // A fault outside these mappings still ends the program as it did
    // (SIGBUS, or the address sanitizer's report and exit), whatever the
    // handler of the mappings.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const ChildEnd other = InChild([&] {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        void* p = mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
        if (p == MAP_FAILED || ftruncate(open(path.c_str(), O_WRONLY | O_CLOEXEC), 0) != 0) return 2;
        return int(static_cast<volatile const char*>(p)[3 * page]) + 3;
    });
    EXPECT_FALSE(other.exited && other.code >= 2) << "the read came back: " << other.code;
    if (!pvtest::UnderAddressSanitizer()) EXPECT_EQ(other.signal, SIGBUS);
}

// More mappings at once than the fault handler watches: the further ones are
// copies of the file, as readable and as read-only.
TEST_F(PrvPackage, ManyMappingsAtOnceAllReadTheFile) {
    const std::string path = root_ + "/many.bin";
    const std::string bytes = "many mappings of one small file";
    std::ofstream(path, std::ios::binary) << bytes;
    std::vector<const UInt8*> addresses(300, nullptr);
    for (const UInt8*& a : addresses) {
        SInt32 length = 0;
        ASSERT_EQ(PrvMapFileSpec(SpecOf(path), a, length), 0);
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(a), std::size_t(length)), bytes);
    }
    EXPECT_EQ(MappingPermissions(addresses.back()).substr(0, 3), "r--");
    for (const UInt8*& a : addresses) EXPECT_EQ(PrvUnmapFile(a, SInt32(bytes.size())), 0);
}
}  // namespace
