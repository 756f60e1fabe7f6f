// Secrets kept in the desktop's secret store (the Secret Service, through
// libsecret): the upload password. Without a reachable store nothing is
// kept and the caller asks each time.
#pragma once

#include <string>

namespace pv::bridges {

// True when a session's secret store can be reached at all.
bool SecretStoreAvailable();
// The secret stored for the server and user; false when none (or no store).
bool SecretLookup(const std::string& server, const std::string& user, std::string& secret);
// Stores (or, with an empty secret, removes) the secret for the server and
// user; true when the store took it.
bool SecretStore(const std::string& server, const std::string& user, const std::string& secret);

}  // namespace pv::bridges
