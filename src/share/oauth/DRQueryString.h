#pragma once
// Query text helpers of the Dropbox client. Pure, any thread.

#include <map>
#include <string>
#include <string_view>

namespace share::oauth {

using DRQueryDictionary = std::map<std::string, std::string>;

// Split at "&", each piece at "=": the first part is the key, the second
// (percent-decoded) the value; a later key wins. A piece without "=" maps
// to "".
DRQueryDictionary DRDictionaryWithQueryString(std::string_view query);
// "key=value" pairs joined by "&", both escaped as UTF-8 with every
// reserved character, the double quote, "%" and the blank escaped as well.
std::string DRURLRepresentation(const DRQueryDictionary& dictionary);

}  // namespace share::oauth
