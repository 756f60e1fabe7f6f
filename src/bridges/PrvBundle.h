// Folders and data files inside the application package, the system
// version, URLs and file dates.
//
// The package is laid out around the executable (see PrvPackage.h): its
// contents folder holds "Resources" and "Edges and Frames"; "Resources"
// holds "Add-ons", the help folders and the data files loaded by name.
//
// This system has no URL Access service: creating a URL reference and
// uploading return unimpErr; the version check downloads over HTTPS only
// (PrvDownload.h). URLs are opened in the user's browser through the desktop
// (PrvLaunchURL).
#pragma once

#include <string>
#include <vector>

#include <string>
#include <string_view>

#include "bridges/PrvFinder.h"
#include "bridges/PrvSystem.h"
#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"

// Resources/"Add-ons": its volume and directory id with the name "Add-ons";
// when a step fails, the FSSpec of the application's own executable.
// Always 0.
OSErr PrvGetAddOnsFolderSpec(FSSpec& spec);
// The named folder inside Resources: volume, the folder's directory id and
// the name. When only the named item is no folder (or missing), the
// FSSpec names the item inside Resources and the lookup status is
// returned; when Resources cannot be found the FSSpec is not usable.
OSErr PrvGetResourcesItemSpec(FSSpec& spec, ConstStr31Param name);
// "Edges and Frames" beside Resources, as PrvGetAddOnsFolderSpec. Always 0.
OSErr PrvGetEdgesAndFramesFolderSpec(FSSpec& spec);
// The whole data fork of the named file in Resources in a new handle; the
// handle is nil until success. The file's status, memFullErr when the
// handle cannot be made.
OSErr PrvLoadResourcesFile(ConstStr31Param name, Handle& handle);

// URL Access.
namespace pv::bridges::detail {
struct URLReferenceObject;
struct ICInstanceObject;
}  // namespace pv::bridges::detail
using URLReference = pv::bridges::detail::URLReferenceObject*;
using ICInstance = pv::bridges::detail::ICInstanceObject*;

// unimpErr, the reference nil.
OSStatus PrvURLNewReferenceWithLogin(const char* url, ConstStr255Param userName, ConstStr255Param password,
                                     URLReference& reference);
// unimpErr.
OSStatus PrvURLUploadFile(URLReference reference, const FSSpec& file, SInt32 unused, Boolean replaceExisting,
                          Boolean isDirectory);
// Sets the variable to nil; 0.
OSStatus PrvURLDisposeReference(URLReference& reference);
// Opens the URL (text and length; the instance is not needed) in the user's
// browser or mail program. Only http, https, ftp and mailto URLs without
// blanks or control characters are opened; others give paramErr.
OSStatus PrvLaunchURL(ICInstance instance, const char* url, SInt32 length);

// Makes the image file an alias names the desktop picture, through the
// desktop's own settings tool, the running desktop's first: GNOME's
// gsettings (the background, light and dark), KDE Plasma's
// plasma-apply-wallpaperimage, Xfce's xfconf-query (every monitor's and
// workspace's "last-image"). The alias's resolution status when it names
// nothing; unimpErr when no tool could set it, with the reason in words in
// `bericht`.
OSStatus PrvSetDesktopPicture(AliasHandle alias, std::string* bericht = nullptr);

namespace pv::bridges::detail {
// The picture properties in the listing of xfconf-query -c xfce4-desktop -l.
std::vector<std::string> XfceBildeigenschaften(const std::string& liste);
}  // namespace pv::bridges::detail

// Sends the file to the process as a document to open (PrvSendOpenDocument).
OSErr PrvOpenFileWithProcess(const ProcessSerialNumber& psn, const FSSpec& spec);

// The system is always one of the versions these tests ask about: 1.
Boolean PrvIsMacOS106OrLater();

// Downloads the version text at the https address and compares it with the
// current version (pv::bridges::detail::EvaluateVersionText, with the key of
// string resource 133). The download's status when it failed (negative;
// paramErr for an address that is no https address; eofErr for an empty
// text, which tells nothing either way); 1 when the text offers
// no newer version or no page for this edition; 0 for a newer version: with
// a dialog id the page is offered to the user (PrvDisplayURLDialog),
// otherwise its address goes to `result` (emptied first). The page is never
// opened without the user's choice.
SInt32 PrvCheckVersionURL(SInt16 dialogID, ConstStr255Param url, StringPtr result, ConstStr255Param currentVersion);
// The same with the edition's key given: a thread other than the main one
// takes the key (PrvEditionKey, the resource) from the main thread, since
// resources are read there only.
SInt32 PrvCheckVersionURLForEdition(SInt16 dialogID, ConstStr255Param url, StringPtr result,
                                    ConstStr255Param currentVersion, const std::string& key);
std::string PrvEditionKey();

// Sets the file's creation date and, when setModification is non-zero, its
// modification date (local seconds since 1904). Nothing happens when the
// file's information cannot be read; returns that status or the setting's.
OSErr PrvSetFileDates(const FSSpec& spec, UInt32 creationDate, UInt32 modificationDate, SInt32 setModification);

namespace pv::bridges::detail {

// The comparison of a downloaded version text with the current version
// (length-prefixed "x.y.z"): the text's characters 0, 2 and 4 against the
// current version's 1, 3 and 5 as major, minor and patch digits; a
// character that is no digit on either side counts as not newer. Not older:
// 1. Older: the text after "<key>:" (searched from offset 5, up to the first
// character outside 32 to 127, at most 255 characters) goes to `value` and 0 is
// returned; 1 when the key is not found. An empty text or an empty key gives
// 0; a text shorter than five characters gives 1. Keys are cut at 16
// characters.
SInt32 EvaluateVersionText(std::string_view text, ConstStr255Param currentVersion, std::string_view key,
                           Str255& value);

}  // namespace pv::bridges::detail
