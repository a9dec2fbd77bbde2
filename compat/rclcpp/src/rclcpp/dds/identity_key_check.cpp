// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The key-to-certificate check, with OpenSSL's libcrypto (what Cyclone's
// security plug-ins use themselves).
#include "rclcpp/dds/identity_key_check.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace rclcpp::dds
{

namespace
{

struct BioFree
{
  void operator()(BIO * bio) const { BIO_free(bio); }
};
struct X509Free
{
  void operator()(X509 * certificate) const { X509_free(certificate); }
};
struct KeyFree
{
  void operator()(EVP_PKEY * key) const { EVP_PKEY_free(key); }
};

// No password is asked for (OpenSSL would prompt on the terminal): an
// encrypted key is left to Cyclone, which has its own password property.
int no_password(char *, int, int, void *) { return 0; }

}  // namespace

std::optional<bool> private_key_matches_certificate(
  const std::string & certificate_path, const std::string & key_path)
{
  std::optional<bool> result;
  std::unique_ptr<BIO, BioFree> certificate_file(BIO_new_file(certificate_path.c_str(), "r"));
  std::unique_ptr<BIO, BioFree> key_file(BIO_new_file(key_path.c_str(), "r"));
  if (certificate_file && key_file) {
    std::unique_ptr<X509, X509Free> certificate(
      PEM_read_bio_X509(certificate_file.get(), nullptr, no_password, nullptr));
    std::unique_ptr<EVP_PKEY, KeyFree> key(
      PEM_read_bio_PrivateKey(key_file.get(), nullptr, no_password, nullptr));
    if (certificate && key) {
      result = X509_check_private_key(certificate.get(), key.get()) == 1;
    }
  }
  // Whatever failed here must not show up in the next OpenSSL user's errors.
  ERR_clear_error();
  return result;
}

}  // namespace rclcpp::dds
