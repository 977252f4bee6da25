// Identifiers of the installation: there is no advertising or vendor
// identifier on this platform; the MAC address is that of the machine's
// first Ethernet interface.
#include <ifaddrs.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "analytics/TallyGlobalVariableStorage.h"
#include "analytics/TallyKeychainWrapper.h"
#include "analytics/TallyUtil.h"
#include "platform/core/Digest.h"
#include "platform/core/Uuid.h"

namespace analytics {

// There is no advertising identifier on this platform, so the answer is always none.
std::optional<std::string> TallyUtil::getTallyId() { return std::nullopt; }

// There is no vendor identifier on this platform, so the answer is always none.
std::optional<std::string> TallyUtil::getIdentifierForVendor() { return std::nullopt; }

std::string TallyUtil::macText(const Bytes& address) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < address.size(); ++i) {
    // Each byte becomes two upper-case hex digits with a colon between bytes: {0x0A, 0x1B} gives
    // "0A:1B". Four chars hold two digits and the terminator.
    std::snprintf(buf, sizeof buf, "%02X", address[i]);
    if (i) out += ':';
    out += buf;
  }
  return out;
}

std::optional<std::string> TallyUtil::MACString() {
  // When the switch is off, the interfaces are not even read.
  if (!TallyGlobalVariableStorage::sharedInstance().macAddressEnabled()) return std::nullopt;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  // By name, so the same interface answers every time.
  std::map<std::string, Bytes> ethernet;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // Only AF_PACKET entries carry link-layer addresses. Loopback is excluded.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    if (ll->sll_hatype != ARPHRD_ETHER || ll->sll_halen != 6) continue;
    Bytes address(ll->sll_addr, ll->sll_addr + 6);
    // Only six-byte Ethernet addresses are kept, and an all-zero address is skipped.
    if (std::all_of(address.begin(), address.end(), [](uint8_t b) { return b == 0; })) continue;
    ethernet.emplace(a->ifa_name, std::move(address));
  }
  freeifaddrs(list);
  if (ethernet.empty()) return std::nullopt;
  // The map is sorted by name, so "eth0" wins over "wlan0" whatever order getifaddrs returns.
  return macText(ethernet.begin()->second);
}

std::optional<Bytes> TallyUtil::getMACUID() {
  auto mac = MACString();
  if (!mac) return std::nullopt;
  log(3, "TallySession: MacUID = %@", *mac);
  // The digest covers the colon-separated text, not the six raw address bytes.
  return hashData(Bytes(mac->begin(), mac->end()));
}

Bytes TallyUtil::hashData(const Bytes& bytes) {
  std::string digest = plat::sha1(std::string(bytes.begin(), bytes.end()));
  return Bytes(digest.begin(), digest.end());
}

void TallyUtil::cleanupStoredIdentifierForVendor() {
  auto keychain = TallyKeychainWrapper::keychainWrapperWithIdentifier(TallyKeychainWrapper::kAgentIdentifier);
  if (!keychain) return;
  // The stored value is looked up only to log it at level 3. Removal happens whenever the keychain
  // opens.
  if (shouldLog(3)) {
    if (auto idfv = keychain->stringForKey("TallyDataKey")) log(3, "TallySession: idfv [%@] from secure source", *idfv);
  }
  keychain->removeObjectForKey("TallyDataKey");
}

std::string TallyUtil::generateCFUUID() { return plat::Uuid::randomString(); }

}  // namespace analytics
