// The one place per device service where a test installs its own service in
// place of the system's.
#pragma once

#include <memory>

namespace pv::acquire::detail {

template <typename Service>
std::unique_ptr<Service>& InstalledService() {
    static std::unique_ptr<Service> installed;
    return installed;
}

// The installed service, else the system's.
template <typename Service>
Service& ServiceInUse(Service& system) {
    std::unique_ptr<Service>& installed = InstalledService<Service>();
    return installed ? *installed : system;
}

}  // namespace pv::acquire::detail
