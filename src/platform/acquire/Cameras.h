// Cameras: the image-capture devices behind the camera download. The
// system's camera service (libgphoto2) finds cameras on their ports; a
// device can also be named by its model and port (a folder that the
// service's directory camera reads as "disk:/path", for instance); tests put
// a service of their own in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pv::acquire {

// One image (or movie) file on a camera. `object` identifies it to the
// device while the device is open (1, 2, ... in the device's order).
struct CameraFile {
    std::string folder;  // the device's own folder ("/store_00010001/DCIM/100CANON")
    std::string name;    // the device's file name, UTF-8, as the device gives it
    std::string date;    // capture date "YYYY:MM:DD HH:MM:SS", or empty
    std::uint64_t size = 0;
    std::uint32_t object = 0;
};

enum CameraStatus : int {
    kCameraOK = 0,
    kCameraNoDevice = -1,
    kCameraFailed = -2,
    kCameraNotSupported = -4,
};

class CameraDevice {
public:
    virtual ~CameraDevice() = default;
    // The device's name (UTF-8).
    virtual std::string Name() const = 0;
    // Every file of the device, in the device's order.
    virtual int Files(std::vector<CameraFile>& files) = 0;
    // The file's bytes, read into memory.
    virtual int Download(std::uint32_t object, std::vector<std::uint8_t>& data) = 0;
    // The device's preview of the file (usually a JPEG); empty when it has none.
    virtual int Thumbnail(std::uint32_t object, std::vector<std::uint8_t>& data) = 0;
    virtual int Delete(std::uint32_t object) = 0;
};

class CameraService {
public:
    virtual ~CameraService() = default;
    virtual int Count() = 0;
    // Device `index` (0 based); nil when there is none.
    virtual CameraDevice* Device(int index) = 0;
};

// The folders where desktops mount removable volumes, one folder per
// volume: the folders in /media/$USER and /run/media/$USER, sorted by name.
// A memory card's folder there that holds a "DCIM" folder is a device of the
// camera service (read by libgphoto2's directory camera) whether or not it
// is a mount point of its own; one that is, is found on the ports as well
// and counted once.
std::vector<std::string> RemovableMediaFolders();
// Tests: the folders searched in place of /media/$USER and /run/media/$USER
// (empty: those again).
void SetRemovableMediaBases(const std::vector<std::string>& bases);

// The service in use: the system's unless a test installed its own.
CameraService& Cameras();
void SetCameraService(std::unique_ptr<CameraService> service);
// Adds a device by the camera service's model name and port ("Directory
// Browse", "disk:/media/card") ahead of the ones found on the ports.
void AddCameraPort(const std::string& model, const std::string& port);
// Forgets the devices found (they are looked for again); the added ones stay.
void ResetCameras();
// Off: the devices added by AddCameraPort are all there is; the ports are
// not searched (a test of a named port judges that port alone).
void SetCameraPortSearch(bool search);

}  // namespace pv::acquire
