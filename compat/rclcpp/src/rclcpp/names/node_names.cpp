// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Node identity and name resolution through remap rules.
#include "rclcpp/names/node_names.hpp"

#include <cstring>
#include <string>

#include "rclcpp/exceptions.hpp"
#include "rclcpp/expand_topic_or_service_name.hpp"
#include "rclcpp/names/name_validation.hpp"
#include "rclcpp/names/topic_names.hpp"

namespace rclcpp
{
namespace detail
{

namespace
{

// The type is a bit mask, and a rule without a node name applies to every node. List order decides
// between several matches. The returned pointer refers into remap_rules, so it is good only while
// that list stays unchanged.
const RemapRule * first_node_rule(
  const Arguments * arguments, unsigned type, const std::string & node_name)
{
  if (!arguments) {
    return nullptr;
  }
  for (const RemapRule & rule : arguments->remap_rules) {
    if ((rule.type & type) && (rule.node_name.empty() || rule.node_name == node_name)) {
      return &rule;
    }
  }
  return nullptr;
}

// A local match hides the global rules altogether; the two sets are never chained.
const RemapRule * first_node_rule(
  const Arguments & local_args, const Arguments * global_args, unsigned type,
  const std::string & node_name)
{
  const RemapRule * rule = first_node_rule(&local_args, type, node_name);
  return rule ? rule : first_node_rule(global_args, type, node_name);
}

// A rule whose match side does not expand for this node is skipped, as rcl does.
const RemapRule * first_name_rule(
  const Arguments * arguments, unsigned type, const std::string & expanded_name,
  const NodeIdentity & node)
{
  if (!arguments) {
    return nullptr;
  }
  for (const RemapRule & rule : arguments->remap_rules) {
    if (!(rule.type & type) || (!rule.node_name.empty() && rule.node_name != node.name)) {
      continue;
    }
    // The match side is expanded for this node before comparing, so a rule written as "chatter"
    // matches "/cell/chatter" when the node lives in "/cell". Comparing the raw text would miss
    // relative names.
    std::string expanded_match;
    if (
      expand_topic_name(rule.match, node.name, node.namespace_, expanded_match) == RCL_RET_OK &&
      expanded_match == expanded_name) {
      return &rule;
    }
  }
  return nullptr;
}

void check_node_name(const std::string & node_name)
{
  if (const auto problem = validate_node_name(node_name)) {
    throw exceptions::InvalidNodeNameError(
      node_name.c_str(), problem->message, problem->invalid_index);
  }
}

void check_namespace(const std::string & namespace_)
{
  if (const auto problem = validate_namespace(namespace_)) {
    throw exceptions::InvalidNamespaceError(
      namespace_.c_str(), problem->message, problem->invalid_index);
  }
}

[[noreturn]] void fail_invalid_name(
  rcl_ret_t ret, const std::string & error_prefix, const char * reason, int line)
{
  rcl_error_state_t state{};
  // The state was zeroed above and one byte is held back, so a reason that is too long is cut but
  // still ends in a null character.
  std::strncpy(state.message, reason, sizeof(state.message) - 1);
  std::strncpy(state.file, "./src/rclcpp/names/node_names.cpp", sizeof(state.file) - 1);
  state.line_number = static_cast<uint64_t>(line);
  exceptions::throw_from_rcl_error(ret, error_prefix, &state, nullptr);
}

}  // namespace

NodeIdentity resolve_node_identity(
  const std::string & node_name, const std::string & namespace_, const Arguments & local_args,
  const Arguments * global_args)
{
  // The given name is checked before remapping, so an invalid one throws even if a rule would have
  // replaced it.
  check_node_name(node_name);
  std::string absolute_namespace = namespace_;
  // The empty test has to come first, as it guards the look at the first character. The slash is
  // added before validation, so an error shows the namespace with it and counts the index from it.
  if (absolute_namespace.empty() || absolute_namespace[0] != '/') {
    absolute_namespace = "/" + absolute_namespace;
  }
  check_namespace(absolute_namespace);

  // The fully qualified name stays empty until both rules have had their turn, since either can
  // change it.
  NodeIdentity node{node_name, absolute_namespace, ""};
  const RemapRule * name_rule = first_node_rule(local_args, global_args, kNodeNameRemap, node_name);
  if (name_rule) {
    node.name = name_rule->replacement;
    check_node_name(node.name);
  }
  // rcl looks the namespace rule up with the node's new name.
  const RemapRule * namespace_rule =
    first_node_rule(local_args, global_args, kNamespaceRemap, node.name);
  if (namespace_rule) {
    // Unlike the argument, a replacement gets no leading slash added: "cell" instead of "/cell"
    // throws here.
    node.namespace_ = namespace_rule->replacement;
    check_namespace(node.namespace_);
  }
  // The root namespace already is the separator; joining it the usual way would give "//arm"
  // instead of "/arm".
  node.fully_qualified_name =
    node.namespace_ == "/" ? "/" + node.name : node.namespace_ + "/" + node.name;
  return node;
}

std::string resolve_topic_or_service_name(
  const std::string & name, bool is_service, const NodeIdentity & node,
  const Arguments & local_args, const Arguments * global_args, const std::string & error_prefix)
{
  // Throws for an invalid name before the rules are consulted, so a remap cannot rescue it.
  const std::string expanded =
    expand_topic_or_service_name(name, node.name, node.namespace_, is_service);
  const unsigned type = is_service ? kServiceRemap : kTopicRemap;
  const RemapRule * rule = first_name_rule(&local_args, type, expanded, node);
  if (!rule) {
    rule = first_name_rule(global_args, type, expanded, node);
  }
  // Remapping happens once: with rules a to b and b to c, the name a ends as b, because the
  // replacement is not looked up again.
  if (!rule) {
    return expanded;
  }
  const rcl_ret_t invalid = is_service ? RCL_RET_SERVICE_NAME_INVALID : RCL_RET_TOPIC_NAME_INVALID;
  std::string remapped;
  // The replacement may be relative or use "~" and substitutions: "~/cmd" for node arm in "/cell"
  // becomes "/cell/arm/cmd".
  if (expand_topic_name(rule->replacement, node.name, node.namespace_, remapped) != RCL_RET_OK) {
    fail_invalid_name(invalid, error_prefix, "remap replacement does not expand", __LINE__);
  }
  // Expansion does not look for repeated slashes or excess length, so the result needs this check
  // of its own.
  if (const auto problem = validate_full_topic_name(remapped)) {
    fail_invalid_name(invalid, error_prefix, problem->message, __LINE__);
  }
  return remapped;
}

}  // namespace detail
}  // namespace rclcpp
