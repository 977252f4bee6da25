/*
 * Generates a P-256 key and a self-signed certificate for it, writes the certificate as PEM into
 * the object's temporary folder, and loads both into a TLS server context that the object owns and
 * frees.
 */
#include "support/net/TlsTestIdentity.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <stdexcept>

namespace vxtest {

TlsTestIdentity::TlsTestIdentity(const std::string& dnsName, const std::string& ipAddress) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) throw std::runtime_error("TlsTestIdentity: cannot make a key");
  // The value 2 means X.509 v3, which the extensions below need.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago until a day ahead, so a clock slightly behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(dnsName.c_str()), -1, -1,
                             0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  const std::string altName = "DNS:" + dnsName + (ipAddress.empty() ? "" : ",IP:" + ipAddress);
  // The CA flag lets a client take this one certificate as its trust anchor.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, altName.c_str()}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  X509_sign(cert, key, EVP_sha256());

  certFile_ = dir_.file("cert.pem");
  FILE* f = std::fopen(certFile_.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);

  ctx_ = SSL_CTX_new(TLS_server_method());
  SSL_CTX_use_certificate(ctx_, cert);
  SSL_CTX_use_PrivateKey(ctx_, key);
  // The context holds its own references, so the local ones are released.
  X509_free(cert);
  EVP_PKEY_free(key);
}

TlsTestIdentity::~TlsTestIdentity() { SSL_CTX_free(ctx_); }

}  // namespace vxtest
