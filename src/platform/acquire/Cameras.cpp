#include "platform/acquire/Cameras.h"
#include "platform/acquire/ServiceSlot.h"

#include <gphoto2/gphoto2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

namespace pv::acquire {
namespace {

GPContext* GphotoContext() {
    static GPContext* c = gp_context_new();
    return c;
}

// The service's port search keeps blocks it cannot free (the USB port
// library takes device lists and drops them, once for every camera model
// while it looks for cameras); under
// LeakSanitizer those are not ours to report. The sanitizer's interface is
// declared weak: without the sanitizer the calls are skipped.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

class PortSearchLeaksIgnored {
public:
    PortSearchLeaksIgnored() {
        if (__lsan_disable) __lsan_disable();
    }
    ~PortSearchLeaksIgnored() {
        if (__lsan_enable) __lsan_enable();
    }
    PortSearchLeaksIgnored(const PortSearchLeaksIgnored&) = delete;
    PortSearchLeaksIgnored& operator=(const PortSearchLeaksIgnored&) = delete;
};

std::vector<std::string>& MediaBases() {
    static std::vector<std::string> bases;
    return bases;
}

// A folder path as one spelling: "/media/u/CARD/" and "/media/u/CARD" alike.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path c = std::filesystem::weakly_canonical(path, ec);
    std::string out = ec ? path : c.string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// libgphoto2's camera that reads a folder as a card.
constexpr char kDirectoryCamera[] = "Directory Browse";

class GphotoDevice final : public CameraDevice {
public:
    GphotoDevice(std::string model, std::string port, std::string name = {})
        : model_(std::move(model)), port_(std::move(port)), name_(std::move(name)) {}
    ~GphotoDevice() override {
        if (cam_) {
            gp_camera_exit(cam_, GphotoContext());
            gp_camera_free(cam_);
        }
    }
    std::string Name() const override { return name_.empty() ? model_ : name_; }
    const std::string& Port() const { return port_; }

    int Files(std::vector<CameraFile>& files) override {
        files.clear();
        if (!Open()) return kCameraNoDevice;
        objects_.clear();
        Walk("/", 0, files);
        return kCameraOK;
    }

    int Download(std::uint32_t object, std::vector<std::uint8_t>& data) override {
        return Get(object, GP_FILE_TYPE_NORMAL, data);
    }
    int Thumbnail(std::uint32_t object, std::vector<std::uint8_t>& data) override {
        return Get(object, GP_FILE_TYPE_PREVIEW, data);
    }
    int Delete(std::uint32_t object) override {
        if (!Open() || object == 0 || object > objects_.size()) return kCameraFailed;
        const auto& [folder, name] = objects_[object - 1];
        return gp_camera_file_delete(cam_, folder.c_str(), name.c_str(), GphotoContext()) >= GP_OK ? kCameraOK
                                                                                              : kCameraFailed;
    }

private:
    bool Open() {
        if (cam_) return true;
        if (failed_) return false;
        failed_ = true;
        // Loading the port list searches the USB ports too.
        const PortSearchLeaksIgnored ignored;
        Camera* cam = nullptr;
        if (gp_camera_new(&cam) < GP_OK) return false;
        CameraAbilitiesList* al = nullptr;
        GPPortInfoList* pl = nullptr;
        bool ok = gp_abilities_list_new(&al) >= GP_OK && gp_abilities_list_load(al, GphotoContext()) >= GP_OK;
        if (ok) {
            const int m = gp_abilities_list_lookup_model(al, model_.c_str());
            CameraAbilities a;
            ok = m >= 0 && gp_abilities_list_get_abilities(al, m, &a) >= GP_OK && gp_camera_set_abilities(cam, a) >= GP_OK;
        }
        if (ok) ok = gp_port_info_list_new(&pl) >= GP_OK && gp_port_info_list_load(pl) >= GP_OK;
        if (ok) {
            const int p = gp_port_info_list_lookup_path(pl, port_.c_str());
            GPPortInfo info;
            ok = p >= 0 && gp_port_info_list_get_info(pl, p, &info) >= GP_OK && gp_camera_set_port_info(cam, info) >= GP_OK;
        }
        if (ok) ok = gp_camera_init(cam, GphotoContext()) >= GP_OK;
        if (al) gp_abilities_list_free(al);
        if (pl) gp_port_info_list_free(pl);
        if (!ok) {
            gp_camera_free(cam);
            return false;
        }
        cam_ = cam;
        failed_ = false;
        return true;
    }

    void Walk(const std::string& folder, int depth, std::vector<CameraFile>& files) {
        CameraList* list = nullptr;
        if (gp_list_new(&list) < GP_OK) return;
        if (gp_camera_folder_list_files(cam_, folder.c_str(), list, GphotoContext()) >= GP_OK) {
            for (int i = 0, n = gp_list_count(list); i < n; ++i) {
                const char* name = nullptr;
                if (gp_list_get_name(list, i, &name) < GP_OK || !name) continue;
                CameraFile f;
                f.folder = folder;
                f.name = name;
                CameraFileInfo info{};
                if (gp_camera_file_get_info(cam_, folder.c_str(), name, &info, GphotoContext()) >= GP_OK) {
                    if (info.file.fields & GP_FILE_INFO_SIZE) f.size = info.file.size;
                    if ((info.file.fields & GP_FILE_INFO_MTIME) && info.file.mtime > 0) {
                        std::tm tm{};
                        const std::time_t t = info.file.mtime;
                        char text[32];
                        if (localtime_r(&t, &tm) && std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &tm))
                            f.date = text;
                    }
                }
                objects_.emplace_back(folder, name);
                f.object = std::uint32_t(objects_.size());
                files.push_back(std::move(f));
            }
        }
        gp_list_reset(list);
        if (depth < 8 && gp_camera_folder_list_folders(cam_, folder.c_str(), list, GphotoContext()) >= GP_OK) {
            std::vector<std::string> subs;
            for (int i = 0, n = gp_list_count(list); i < n; ++i) {
                const char* name = nullptr;
                if (gp_list_get_name(list, i, &name) >= GP_OK && name) subs.emplace_back(name);
            }
            for (const std::string& s : subs) Walk(folder == "/" ? "/" + s : folder + "/" + s, depth + 1, files);
        }
        gp_list_free(list);
    }

    int Get(std::uint32_t object, CameraFileType type, std::vector<std::uint8_t>& data) {
        data.clear();
        if (!Open() || object == 0 || object > objects_.size()) return kCameraFailed;
        const auto& [folder, name] = objects_[object - 1];
        ::CameraFile* file = nullptr;
        if (gp_file_new(&file) < GP_OK) return kCameraFailed;
        int status = kCameraFailed;
        if (gp_camera_file_get(cam_, folder.c_str(), name.c_str(), type, file, GphotoContext()) >= GP_OK) {
            const char* bytes = nullptr;
            unsigned long size = 0;
            if (gp_file_get_data_and_size(file, &bytes, &size) >= GP_OK) {
                if (bytes) data.assign(bytes, bytes + size);
                status = kCameraOK;
            }
        }
        gp_file_unref(file);
        return status;
    }

    std::string model_, port_, name_;
    Camera* cam_ = nullptr;
    bool failed_ = false;
    std::vector<std::pair<std::string, std::string>> objects_;
};

class GphotoService final : public CameraService {
public:
    int Count() override {
        Find();
        return int(devices_.size());
    }
    CameraDevice* Device(int index) override {
        Find();
        return index >= 0 && std::size_t(index) < devices_.size() ? devices_[std::size_t(index)].get() : nullptr;
    }
    void Add(const std::string& model, const std::string& port) {
        added_.emplace_back(model, port);
        Reset();
    }
    void Reset() {
        devices_.clear();
        found_ = false;
    }
    void Search(bool on) {
        search_ = on;
        Reset();
    }

private:
    void Find() {
        if (found_) return;
        found_ = true;
        for (const auto& [model, port] : added_) devices_.push_back(std::make_unique<GphotoDevice>(model, port));
        if (!search_) return;
        CameraList* list = nullptr;
        if (gp_list_new(&list) < GP_OK) return;
        int found = GP_ERROR;
        {
            const PortSearchLeaksIgnored ignored;
            found = gp_camera_autodetect(list, GphotoContext());
        }
        if (found >= GP_OK) {
            for (int i = 0, n = gp_list_count(list); i < n; ++i) {
                const char* model = nullptr;
                const char* port = nullptr;
                if (gp_list_get_name(list, i, &model) < GP_OK || gp_list_get_value(list, i, &port) < GP_OK) continue;
                if (!model || !port) continue;
                bool known = false;
                for (const auto& [m, p] : added_) known = known || (m == model && p == port);
                if (!known) devices_.push_back(std::make_unique<GphotoDevice>(model, port));
            }
        }
        gp_list_free(list);
        // Cards in the desktop's media folders that are no mount point of
        // their own (a card reader's folder, a copied card) are no port.
        for (const std::string& folder : RemovableMediaFolders()) {
            struct stat st {};
            if (::stat((folder + "/DCIM").c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
            const std::string canonical = Canonical(folder);
            bool known = false;
            for (const auto& d : devices_) {
                const std::string& port = d->Port();
                known = known || (port.rfind("disk:", 0) == 0 && Canonical(port.substr(5)) == canonical);
            }
            if (known) continue;
            const std::string name = folder.substr(folder.rfind('/') + 1);
            devices_.push_back(std::make_unique<GphotoDevice>(kDirectoryCamera, "disk:" + folder, name));
        }
    }

    std::vector<std::pair<std::string, std::string>> added_;
    std::vector<std::unique_ptr<GphotoDevice>> devices_;
    bool found_ = false;
    bool search_ = true;
};

GphotoService& GphotoSystem() {
    static GphotoService s;
    return s;
}

}  // namespace

std::vector<std::string> RemovableMediaFolders() {
    std::vector<std::string> bases = MediaBases();
    if (bases.empty()) {
        const char* user = std::getenv("USER");
        std::string name = user && *user && !std::strchr(user, '/') ? user : "";
        if (name.empty())
            if (const passwd* pw = ::getpwuid(::getuid())) name = pw->pw_name ? pw->pw_name : "";
        if (name.empty() || name == "." || name == "..") return {};
        bases = {"/media/" + name, "/run/media/" + name};
    }
    std::vector<std::string> folders;
    for (const std::string& base : bases) {
        std::error_code ec;
        std::vector<std::string> inner;
        for (const auto& e : std::filesystem::directory_iterator(
                 base, std::filesystem::directory_options::skip_permission_denied, ec)) {
            std::error_code kind;
            if (e.is_directory(kind)) inner.push_back(e.path().string());
        }
        std::sort(inner.begin(), inner.end());
        folders.insert(folders.end(), inner.begin(), inner.end());
    }
    return folders;
}

void SetRemovableMediaBases(const std::vector<std::string>& bases) {
    MediaBases() = bases;
    GphotoSystem().Reset();
}

CameraService& Cameras() {
    return detail::ServiceInUse<CameraService>(GphotoSystem());
}

void SetCameraService(std::unique_ptr<CameraService> service) {
    detail::InstalledService<CameraService>() = std::move(service);
}

void AddCameraPort(const std::string& model, const std::string& port) { GphotoSystem().Add(model, port); }

void ResetCameras() { GphotoSystem().Reset(); }

void SetCameraPortSearch(bool search) { GphotoSystem().Search(search); }

}  // namespace pv::acquire
