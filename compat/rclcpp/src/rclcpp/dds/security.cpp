// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// The keystore lookup of rcl and the participant properties of rmw_cyclonedds.
#include "rclcpp/dds/security.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "rclcpp/dds/identity_key_check.hpp"
#include "rclcpp/names/name_validation.hpp"
#include "rcutils/error_handling.h"
#include "rcutils/logging_macros.h"

namespace rclcpp::dds
{

namespace
{

struct SecurityFile
{
  const char * property;
  const char * file_name;
};

// The six files rmw_dds_common requires in an enclave, and the DDS Security
// property each one configures.
const SecurityFile required_files[] = {
  {"dds.sec.auth.identity_ca", "identity_ca.cert.pem"},
  {"dds.sec.auth.identity_certificate", "cert.pem"},
  {"dds.sec.auth.private_key", "key.pem"},
  {"dds.sec.access.permissions_ca", "permissions_ca.cert.pem"},
  {"dds.sec.access.governance", "governance.p7s"},
  {"dds.sec.access.permissions", "permissions.p7s"},
};

const SecurityFile optional_crl = {"org.eclipse.cyclonedds.sec.auth.crl", "crl.pem"};

// Cyclone's built-in plug-ins; Debian's libddsc finds the libraries by these
// names in its own plug-in directory.
const std::pair<const char *, const char *> plugin_properties[] = {
  {"dds.sec.auth.library.path", "dds_security_auth"},
  {"dds.sec.auth.library.init", "init_authentication"},
  {"dds.sec.auth.library.finalize", "finalize_authentication"},
  {"dds.sec.crypto.library.path", "dds_security_crypto"},
  {"dds.sec.crypto.library.init", "init_crypto"},
  {"dds.sec.crypto.library.finalize", "finalize_crypto"},
  {"dds.sec.access.library.path", "dds_security_ac"},
  {"dds.sec.access.library.init", "init_access_control"},
  {"dds.sec.access.library.finalize", "finalize_access_control"},
};

std::string env(const char * name)
{
  const char * value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Both follow symbolic links: sros2 links the CA certificates and the
// governance document into every enclave.
bool is_directory(const std::string & path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string & path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

const char * const unsecured_note =
  "ROS_SECURITY_STRATEGY is not 'Enforce': starting without DDS Security";

}  // namespace

bool validate_enclave_name(const std::string & enclave)
{
  const auto problem = detail::validate_namespace(enclave);
  if (!problem) {
    return true;
  }
  // rcl words the namespace rules for enclaves as "context name ...".
  std::string reason = problem->message;
  const std::string subject = "namespace";
  if (reason.compare(0, subject.size(), subject) == 0) {
    reason = "context name" + reason.substr(subject.size());
  }
  RCUTILS_SET_ERROR_MSG_WITH_FORMAT_STRING(
    "Enclave name is not valid: '%s'. Invalid index: %zu", reason.c_str(), problem->invalid_index);
  return false;
}

std::optional<SecurityOptions> security_options_from_environment(const std::string & enclave)
{
  SecurityOptions options;
  if (env("ROS_SECURITY_ENABLE") != "true") {
    return options;
  }
  options.enforce = env("ROS_SECURITY_STRATEGY") == "Enforce";

  std::string problem;
  const std::string keystore = env("ROS_SECURITY_KEYSTORE");
  if (keystore.empty()) {
    // rcl leaves its error state unset here; say what is missing instead.
    problem = "SECURITY ERROR: ROS_SECURITY_ENABLE is 'true' but ROS_SECURITY_KEYSTORE is not set";
  } else {
    const std::string override_name = env("ROS_SECURITY_ENCLAVE_OVERRIDE");
    const std::string & name = override_name.empty() ? enclave : override_name;
    // As rcl: "/" is the enclaves directory itself; otherwise the name's first
    // character (its leading '/') is dropped and the rest is a relative path.
    std::string secure_root = keystore + "/enclaves";
    if (name != "/") {
      secure_root += "/" + name.substr(1);
    }
    if (is_directory(secure_root)) {
      RCUTILS_LOG_INFO_NAMED("rcl", "Found security directory: %s", secure_root.c_str());
      options.secure_root = secure_root;
      return options;
    }
    problem = "SECURITY ERROR: directory '" + secure_root + "' does not exist.";
  }

  if (options.enforce) {
    RCUTILS_SET_ERROR_MSG(problem.c_str());
    return std::nullopt;
  }
  RCUTILS_LOG_WARN_NAMED("rcl", "%s %s", problem.c_str(), unsecured_note);
  return options;
}

SecuritySetup configure_qos_for_security(dds_qos_t * qos, const SecurityOptions & options)
{
  if (options.secure_root.empty()) {
    return SecuritySetup::unsecured;
  }
  std::vector<std::pair<const char *, std::string>> uris;
  std::string missing;
  for (const SecurityFile & file : required_files) {
    const std::string path = options.secure_root + "/" + file.file_name;
    if (is_regular_file(path)) {
      uris.emplace_back(file.property, "file:" + path);
    } else {
      missing += (missing.empty() ? "" : ", ") + std::string(file.file_name);
    }
  }
  if (!missing.empty()) {
    const std::string problem = "could not find all security files in '" + options.secure_root +
                                "': missing " + missing + ".";
    if (options.enforce) {
      RCUTILS_SET_ERROR_MSG(problem.c_str());
    } else {
      RCUTILS_LOG_WARN_NAMED("rmw_cyclonedds_cpp", "%s %s", problem.c_str(), unsecured_note);
    }
    return SecuritySetup::unsecured;
  }
  const std::string certificate = options.secure_root + "/cert.pem";
  const std::string key = options.secure_root + "/key.pem";
  const std::optional<bool> matches = private_key_matches_certificate(certificate, key);
  if (matches.has_value() && !*matches) {
    RCUTILS_SET_ERROR_MSG_WITH_FORMAT_STRING(
      "the security files in '%s' do not go together: key.pem is not the private key of "
      "cert.pem.",
      options.secure_root.c_str());
    return SecuritySetup::invalid;
  }

  for (const auto & [property, uri] : uris) {
    dds_qset_prop(qos, property, uri.c_str());
  }
  for (const auto & [property, value] : plugin_properties) {
    dds_qset_prop(qos, property, value);
  }
  const std::string crl_path = options.secure_root + "/" + optional_crl.file_name;
  if (is_regular_file(crl_path)) {
    dds_qset_prop(qos, optional_crl.property, ("file:" + crl_path).c_str());
  }
  return SecuritySetup::secured;
}

}  // namespace rclcpp::dds
