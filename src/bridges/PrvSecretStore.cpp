// The desktop's secret store (see PrvSecretStore.h).
#include "bridges/PrvSecretStore.h"

// glib's own inline code trips the unused-value warning in C++.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-value"
#include <libsecret/secret.h>
#pragma GCC diagnostic pop

#include <cstdlib>

namespace {

const SecretSchema* Uploadschema() {
    static const SecretSchema schema = {
        "org.pixvane.Upload",
        SECRET_SCHEMA_NONE,
        {{"server", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

}  // namespace

namespace pv::bridges {

bool SecretStoreAvailable() {
    // Without a session bus the store cannot be reached; asking would only
    // wait for a time-out.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return bus && *bus;
}

bool SecretLookup(const std::string& server, const std::string& user, std::string& secret) {
    secret.clear();
    if (!SecretStoreAvailable()) return false;
    GError* fehler = nullptr;
    gchar* wert = secret_password_lookup_sync(Uploadschema(), nullptr, &fehler, "server", server.c_str(), "user",
                                              user.c_str(), nullptr);
    if (fehler) g_error_free(fehler);
    if (!wert) return false;
    secret = wert;
    secret_password_free(wert);
    return true;
}

bool SecretStore(const std::string& server, const std::string& user, const std::string& secret) {
    if (!SecretStoreAvailable()) return false;
    GError* fehler = nullptr;
    gboolean ok = FALSE;
    if (secret.empty()) {
        secret_password_clear_sync(Uploadschema(), nullptr, &fehler, "server", server.c_str(), "user", user.c_str(),
                                   nullptr);
        ok = fehler == nullptr;
    } else {
        ok = secret_password_store_sync(Uploadschema(), SECRET_COLLECTION_DEFAULT, "Pixvane upload password",
                                        secret.c_str(), nullptr, &fehler, "server", server.c_str(), "user",
                                        user.c_str(), nullptr);
    }
    if (fehler) g_error_free(fehler);
    return ok;
}

}  // namespace pv::bridges
