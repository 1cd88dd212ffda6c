#pragma once
// Certificates made at test time with OpenSSL: a self-signed P-256 certificate for
// the names and addresses a test dials, written as PEM files (key mode 0600).
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace khela::testing {

struct TestCertificate {
  std::filesystem::path cert;  // PEM certificate (also the trust a client needs)
  std::filesystem::path key;   // PEM private key
};

// `alt_names` in the form of subjectAltName ("IP:127.0.0.1,DNS:localhost").
inline TestCertificate MakeTestCertificate(const std::filesystem::path& dir, const std::string& name,
                                           const std::string& alt_names) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  if (!key || !x) throw std::runtime_error("openssl: cannot make a key");
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  X509_gmtime_adj(X509_getm_notBefore(x), -60);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, key);
  X509_NAME* subject = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name.c_str()), -1,
                             -1, 0);
  X509_set_issuer_name(x, subject);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, alt_names}, std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) throw std::runtime_error("openssl: bad extension " + value);
    X509_add_ext(x, ext, -1);
    X509_EXTENSION_free(ext);
  }
  if (!X509_sign(x, key, EVP_sha256())) throw std::runtime_error("openssl: cannot sign");
  TestCertificate out{dir / (name + ".cert.pem"), dir / (name + ".key.pem")};
  FILE* c = std::fopen(out.cert.c_str(), "w");
  FILE* k = std::fopen(out.key.c_str(), "w");
  if (!c || !k) throw std::runtime_error("cannot write the test certificate");
  chmod(out.key.c_str(), 0600);
  PEM_write_X509(c, x);
  PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(c);
  std::fclose(k);
  X509_free(x);
  EVP_PKEY_free(key);
  return out;
}

}  // namespace khela::testing
