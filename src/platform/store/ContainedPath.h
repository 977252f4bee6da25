#pragma once
// Whether a path taken from outside (an archive entry, a catalogue or card
// field, a reference inside a document) stays inside the folder it is meant
// for. Every reader of such paths asks here; callers add their own rules on
// top (an archive's name lengths, a document's refusal of schemes).

#include <string>
#include <string_view>

namespace plat {

// A relative path that cannot climb out of the folder it is joined to: not
// empty, not absolute, no NUL byte, no ".." component. Reads only the text.
bool isContainedRelativePath(std::string_view path);

// A single file name: contained, without "/", and not ".".
bool isPlainFileName(std::string_view name);

// Whether folder + "/" + relative stays inside `folder` with the symbolic
// links on its way followed: the text passes isContainedRelativePath and
// every part of the joined path that exists resolves to `folder` or below.
// Parts that do not exist yet (a file about to be written) are judged by
// their text. Reads the file system.
bool staysInsideFolder(const std::string& folder, std::string_view relative);

}  // namespace plat
