/*
 * Keeps all keychain items as one archived list in the secret store. Each of add, copyMatching,
 * update and remove takes one process-wide lock, loads the whole list, works on it in memory and,
 * for changes, writes it back whole, so a call sees either all or none of another's change. The
 * generic-password helpers build a query from service and account, go through those calls, and
 * turn their statuses into errors. setGenericPassword tries update first, then add, then update
 * again when add lost a race.
 */
#include "platform/store/Keychain.h"

#include <mutex>

#include "platform/core/KeyedArchive.h"
#include "platform/core/Log.h"
#include "platform/store/SecretStore.h"

// The items are one keyed archive of a list of {class, attributes, data}
// dictionaries, kept in the secret store under a fixed service and account.
// A record that cannot be read makes every call answer NotAvailable and is
// never overwritten, so nothing stored is lost to a damaged file.

namespace plat {
namespace {

// The record's service and account: with no record there, load answers an empty list, so a record
// kept under other names reads as no items at all.
constexpr const char* kStoreService = "keychain";
constexpr const char* kStoreAccount = "items";

// Only the four calls that load take it; find and the generic-password helpers reach it through
// them, and taking it again there would deadlock, std::mutex not being recursive.
std::mutex gKeychainMutex;  // one record per store; calls are rare and short

// The class must be equal and every query attribute present with an equal value, so a query with
// no attributes matches every item of its class; {service: "a"} matches {service: "a", account:
// "b"}.
bool matches(const KeychainItem& item, const KeychainQuery& q) {
  if (item.itemClass != q.itemClass) return false;
  for (const auto& [key, value] : q.attributes) {
    auto it = item.attributes.find(key);
    if (it == item.attributes.end() || it->second != value) return false;
  }
  return true;
}

// The class number, then the key attributes in fixed order, an absent one as an empty Value; a
// generic item with service "mail" and no account gives [0, "mail", Value()], equal to any other
// such item.
Value primaryKey(const KeychainItem& item) {
  using namespace keychain;
  static const char* kGeneric[] = {kService, kAccount};
  static const char* kInternet[] = {kServer, kSecurityDomain, kAccount, kPort, kPath, kProtocol, kAuthenticationType};
  Array key{Value(int(item.itemClass))};
  auto add = [&](const char* name) { key.push_back(item.attributes.count(name) ? item.attributes.at(name) : Value()); };
  if (item.itemClass == KeychainClass::GenericPassword)
    for (auto* n : kGeneric) add(n);
  else
    for (auto* n : kInternet) add(n);
  return Value(std::move(key));
}

// Compares every pair, quadratic in the item count; update uses it to refuse a change that leaves
// two items sharing one key, such as giving one account to two matches of a service.
bool hasDuplicateKeys(const std::vector<KeychainItem>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j)
      if (primaryKey(items[i]) == primaryKey(items[j])) return true;
  return false;
}

// An empty account is left out, so the query matches every account of the service.
KeychainQuery genericQuery(const std::string& service, const std::string& account) {
  KeychainQuery query{KeychainClass::GenericPassword, {{keychain::kService, Value(service)}}};
  if (!account.empty()) query.attributes[keychain::kAccount] = Value(account);
  return query;
}

// The code is the status itself, and the text repeats it as a number: "Keychain: reading mail
// failed (-25291)".
Error statusError(KeychainStatus status, const char* what, const std::string& service) {
  return Error::withDescription(kKeychainErrorDomain, static_cast<long>(status),
                                "Keychain: " + std::string(what) + " " + service + " failed (" +
                                    std::to_string(static_cast<int>(status)) + ")");
}

}  // namespace

Keychain::Keychain(SecretStore& store) : store_(store) {}

Keychain Keychain::shared() { return Keychain(SecretStore::shared()); }

// No record yet is Success with an empty list, so the first add starts from nothing; items come
// back in stored order.
KeychainStatus Keychain::load(std::vector<KeychainItem>& items) const {
  items.clear();
  auto raw = store_.get(kStoreService, kStoreAccount);
  if (!raw) return KeychainStatus::Success;
  auto root = KeyedArchive::unarchive(raw->str());
  if (!root || !root->isArray()) {
    Log::write("Keychain: the stored items cannot be read");
    return KeychainStatus::NotAvailable;
  }
  for (const auto& v : root->asArray()) {
    int cls = static_cast<int>(v["class"].asInt());
    // One entry of an unknown class fails the whole load, leaving a partial list in `items`; every
    // caller stops on the status before using it.
    if (!v.isDictionary() || cls < 0 || cls > 1) return KeychainStatus::NotAvailable;
    items.push_back({static_cast<KeychainClass>(cls), v["attributes"].asDictionary(), v["data"].asData()});
  }
  return KeychainStatus::Success;
}

// Writes the whole list each time; the store either keeps the new record or reports failure.
KeychainStatus Keychain::save(const std::vector<KeychainItem>& items) {
  Array list;
  for (const auto& item : items)
    list.push_back(Value(Dictionary{{"class", Value(int(item.itemClass))},
                                    {"attributes", Value(item.attributes)},
                                    {"data", Value(item.data)}}));
  auto bytes = KeyedArchive::archive(Value(std::move(list)));
  if (!bytes) return KeychainStatus::Param;  // attributes nested too deeply to keep
  if (!store_.set(kStoreService, kStoreAccount, Data(*bytes)).ok()) return KeychainStatus::NotAvailable;
  return KeychainStatus::Success;
}

KeychainStatus Keychain::add(const KeychainItem& item) {
  std::lock_guard<std::mutex> lock(gKeychainMutex);
  std::vector<KeychainItem> items;
  // A failed load returns before save, so an unreadable record is never replaced by one holding
  // just this item.
  if (auto s = load(items); s != KeychainStatus::Success) return s;
  Value key = primaryKey(item);
  for (const auto& existing : items)
    if (primaryKey(existing) == key) return KeychainStatus::DuplicateItem;
  items.push_back(item);
  return save(items);
}

// Stored order is insertion order, since add appends and update edits in place.
KeychainStatus Keychain::copyMatching(const KeychainQuery& query, std::vector<KeychainItem>& out) const {
  std::lock_guard<std::mutex> lock(gKeychainMutex);
  out.clear();
  std::vector<KeychainItem> items;
  if (auto s = load(items); s != KeychainStatus::Success) return s;
  for (auto& item : items)
    if (matches(item, query)) out.push_back(std::move(item));
  return out.empty() ? KeychainStatus::ItemNotFound : KeychainStatus::Success;
}

std::optional<KeychainItem> Keychain::find(const KeychainQuery& query) const {
  std::vector<KeychainItem> found;
  // Every failure, NotAvailable included, comes back as no item: a caller cannot tell an
  // unreadable store from a missing item.
  if (copyMatching(query, found) != KeychainStatus::Success) return std::nullopt;
  return found.front();
}

// The Param check needs no lock. All matches change in memory first and nothing is saved unless
// the whole list still has distinct keys, so a refused change leaves the stored items as they
// were.
KeychainStatus Keychain::update(const KeychainQuery& query, const Dictionary& attributes,
                                const std::optional<Data>& data) {
  if (attributes.empty() && !data) return KeychainStatus::Param;
  std::lock_guard<std::mutex> lock(gKeychainMutex);
  std::vector<KeychainItem> items;
  if (auto s = load(items); s != KeychainStatus::Success) return s;
  bool any = false;
  for (auto& item : items) {
    if (!matches(item, query)) continue;
    any = true;
    for (const auto& [k, v] : attributes) item.attributes[k] = v;
    if (data) item.data = *data;
  }
  if (!any) return KeychainStatus::ItemNotFound;
  if (hasDuplicateKeys(items)) return KeychainStatus::DuplicateItem;
  return save(items);
}

KeychainStatus Keychain::remove(const KeychainQuery& query) {
  std::lock_guard<std::mutex> lock(gKeychainMutex);
  std::vector<KeychainItem> items;
  if (auto s = load(items); s != KeychainStatus::Success) return s;
  size_t before = items.size();
  std::erase_if(items, [&](const KeychainItem& item) { return matches(item, query); });
  if (items.size() == before) return KeychainStatus::ItemNotFound;
  return save(items);
}

// ItemNotFound is a success with no data; with an empty account the answer is the first item of
// the service in stored order.
Result<std::optional<Data>> Keychain::findGenericPassword(const std::string& service,
                                                        const std::string& account) const {
  std::vector<KeychainItem> found;
  KeychainStatus status = copyMatching(genericQuery(service, account), found);
  if (status == KeychainStatus::ItemNotFound) return std::optional<Data>();
  if (status != KeychainStatus::Success) return statusError(status, "reading", service);
  return std::optional<Data>(std::move(found.front().data));
}

Result<void> Keychain::setGenericPassword(const std::string& service, const std::string& account, const Data& data,
                                          const Dictionary& attributes) {
  const KeychainQuery query = genericQuery(service, account);
  // Update first: it changes every existing match, and only when there is none is an item added.
  KeychainStatus status = update(query, attributes, data);
  if (status == KeychainStatus::ItemNotFound) {
    KeychainItem item{KeychainClass::GenericPassword, attributes, data};
    // Written after the caller's attributes, so the service and account arguments win over
    // same-named entries in `attributes`.
    for (const auto& [key, value] : query.attributes) item.attributes[key] = value;
    status = add(item);
    // Another thread added it in between: replace its data after all.
    if (status == KeychainStatus::DuplicateItem) status = update(query, attributes, data);
  }
  if (status != KeychainStatus::Success) return statusError(status, "storing", service);
  return {};
}

Result<void> Keychain::removeGenericPassword(const std::string& service, const std::string& account) {
  KeychainStatus status = remove(genericQuery(service, account));
  // Nothing to remove is no error.
  if (status != KeychainStatus::Success && status != KeychainStatus::ItemNotFound)
    return statusError(status, "removing", service);
  return {};
}

}  // namespace plat
