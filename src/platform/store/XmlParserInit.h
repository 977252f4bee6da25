#pragma once
// libxml2 must set up its global state once, on one thread, before parsers
// run on several threads at once (catalogue documents are parsed on a worker
// while a request reads the bundle's property list on another).

namespace plat {

// Safe to call from any thread, any number of times.
void ensureXmlParserReady();

}  // namespace plat
