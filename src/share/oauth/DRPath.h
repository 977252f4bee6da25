#pragma once
// Dropbox paths compare without regard to case and Unicode composition.
// Pure, any thread.

#include <string>
#include <string_view>

namespace share::oauth {

// "/" becomes ""; any other path is lower-cased and put into precomposed
// form (NFC).
std::string DRNormalizedDropboxPath(std::string_view path);
bool DRIsEqualToDropboxPath(std::string_view a, std::string_view b);

}  // namespace share::oauth
