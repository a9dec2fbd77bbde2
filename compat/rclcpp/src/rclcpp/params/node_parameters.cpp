// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// Declared parameters, their typing rules and atomic changes, as rclcpp's NodeParameters
// applies them.
#include "rclcpp/node_interfaces/node_parameters.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "rcl_interfaces/srv/list_parameters.hpp"
#include "rclcpp/params/parameter_checks.hpp"

namespace rclcpp
{
namespace node_interfaces
{

using rcl_interfaces::msg::ParameterDescriptor;
using rcl_interfaces::msg::ParameterEvent;
using rcl_interfaces::msg::SetParametersResult;

// A set callback that declares, sets or undeclares would recurse into a half-made change.
class NodeParameters::ModificationGuard
{
public:
  explicit ModificationGuard(bool & allowed) : allowed_(allowed)
  {
    // The mutex is recursive, so a callback on the same thread gets past it, and this flag is what
    // stops the callback. Throwing from the constructor means the destructor does not run, so the
    // flag still belongs to the outer guard and stays false.
    if (!allowed_) {
      throw rclcpp::exceptions::ParameterModifiedInCallbackException(
        "cannot set or declare a parameter, or change the callback from within set callback");
    }
    allowed_ = false;
  }
  // Runs on exceptions as well, so a refused declaration does not leave the node locked against
  // changes. The methods take the mutex before the guard, so the flag is restored while the mutex
  // is still held.
  ~ModificationGuard() { allowed_ = true; }
  ModificationGuard(const ModificationGuard &) = delete;
  ModificationGuard & operator=(const ModificationGuard &) = delete;

private:
  bool & allowed_;
};

NodeParameters::NodeParameters(
  const std::map<std::string, rclcpp::ParameterValue> & parameter_overrides,
  bool allow_undeclared_parameters, bool automatically_declare_parameters_from_overrides,
  EventSink event_sink)
: parameter_overrides_(parameter_overrides),
  allow_undeclared_(allow_undeclared_parameters),
  event_sink_(std::move(event_sink))
{
  // The sink is already in place here, so parameters declared from overrides are reported through
  // it too.
  if (automatically_declare_parameters_from_overrides) {
    ParameterDescriptor descriptor;
    // An override comes without a declared type. Dynamic typing leaves the type open to later sets
    // and lets an override of type NOT_SET through declare_locked.
    descriptor.dynamic_typing = true;
    for (const auto & override_entry : parameter_overrides_) {
      if (!has_parameter(override_entry.first)) {
        // The value passed is the override itself, so looking it up again is switched off.
        declare_parameter(override_entry.first, override_entry.second, descriptor, true);
      }
    }
  }
}

void NodeParameters::emit(ParameterEvent & event)
{
  // An empty sink is allowed. Callers still hold the mutex and the ModificationGuard here, so a
  // sink may read parameters on the same thread but gets an exception if it tries to change one.
  if (event_sink_) {
    event_sink_(event);
  }
}

SetParametersResult NodeParameters::call_on_set_callbacks(
  const std::vector<rclcpp::Parameter> & parameters)
{
  SetParametersResult result;
  result.successful = true;
  // The list holds weak handles, newest first. Entries whose handle is gone are erased on the way,
  // and the first refusal ends the round, so older callbacks do not see a refused change. With no
  // callbacks left the change is accepted.
  for (auto it = on_set_callbacks_.begin(); it != on_set_callbacks_.end();) {
    // The locked handle keeps the callback alive while it runs, even if its owner lets go of it
    // meanwhile.
    auto handle = it->lock();
    if (!handle) {
      it = on_set_callbacks_.erase(it);
      continue;
    }
    result = handle->callback(parameters);
    if (!result.successful) {
      return result;
    }
    ++it;
  }
  return result;
}

SetParametersResult NodeParameters::set_atomically_common(
  const std::vector<rclcpp::Parameter> & parameters, ParameterInfos & infos, bool run_callbacks,
  bool allow_undeclared)
{
  // Works in three passes: check every value, ask the callbacks, then write. Nothing is written to
  // infos until the first two have passed for the whole list, and that makes the change atomic.
  // Merging the passes would leave earlier values set when a later one is refused.
  for (const rclcpp::Parameter & parameter : parameters) {
    ParameterDescriptor descriptor;
    const auto found = infos.find(parameter.get_name());
    if (found != infos.end()) {
      descriptor = found->second.descriptor;
    } else if (allow_undeclared) {
      // A name not in infos has no type to hold to, so it is checked as dynamically typed.
      descriptor.dynamic_typing = true;
    }
    const SetParametersResult checked = detail::check_against_descriptor(descriptor, parameter);
    if (!checked.successful) {
      return checked;
    }
  }
  SetParametersResult result;
  result.successful = true;
  if (run_callbacks) {
    result = call_on_set_callbacks(parameters);
    if (!result.successful) {
      return result;
    }
  }
  for (const rclcpp::Parameter & parameter : parameters) {
    // Creates the entry when the name is new, with a descriptor that gets just name and type here;
    // set_parameters_atomically puts the full staged entry over it afterwards.
    ParameterInfo & info = infos[parameter.get_name()];
    info.descriptor.name = parameter.get_name();
    info.descriptor.type = static_cast<uint8_t>(parameter.get_type());
    info.value = parameter.get_parameter_value();
  }
  return result;
}

SetParametersResult NodeParameters::declare_common(
  const std::string & name, const rclcpp::ParameterValue & default_value,
  const ParameterDescriptor & descriptor, ParameterInfos & infos, bool run_callbacks,
  ParameterEvent * event, bool ignore_override)
{
  // The parameter is built in a map of its own, so a refused value never reaches infos.
  // declare_locked passes parameters_ with callbacks on; set_parameters_atomically passes its own
  // staging map with callbacks off.
  ParameterInfos staged{{name, ParameterInfo{rclcpp::ParameterValue(), descriptor}}};
  const rclcpp::ParameterValue * initial_value = &default_value;
  const auto override_entry = parameter_overrides_.find(name);
  // An override takes the place of the default value: with a default of 1 and an override of 5,
  // the parameter starts at 5 and the checks and callbacks see 5.
  if (!ignore_override && override_entry != parameter_overrides_.end()) {
    initial_value = &override_entry->second;
  }
  SetParametersResult result;
  result.successful = true;
  // Without a value there is nothing to check, so the parameter is stored unset, with no callback
  // run and nothing added to the event. A statically typed one keeps its declared type in the
  // descriptor for later sets.
  if (initial_value->get_type() == PARAMETER_NOT_SET) {
    ParameterInfo & info = staged.at(name);
    info.descriptor.name = name;
    info.descriptor.type =
      descriptor.dynamic_typing ? static_cast<uint8_t>(PARAMETER_NOT_SET) : descriptor.type;
    infos[name] = info;
    return result;
  }
  const std::vector<rclcpp::Parameter> initial{rclcpp::Parameter(name, *initial_value)};
  // The name is already in staged, so the value is checked against the descriptor given by the
  // caller.
  result = set_atomically_common(initial, staged, run_callbacks, false);
  if (!result.successful) {
    return result;
  }
  infos[name] = staged.at(name);
  if (event != nullptr) {
    event->new_parameters.push_back(initial.front().to_parameter_msg());
  }
  return result;
}

const rclcpp::ParameterValue & NodeParameters::declare_locked(
  const std::string & name, rclcpp::ParameterType type,
  const rclcpp::ParameterValue & default_value, ParameterDescriptor descriptor,
  bool ignore_override)
{
  // The caller must hold the mutex and a ModificationGuard. The reference returned at the end
  // points into parameters_: a later set changes what it shows, and undeclaring the parameter ends
  // its life.
  if (name.empty()) {
    throw rclcpp::exceptions::InvalidParametersException("parameter name must not be empty");
  }
  if (parameters_.count(name) > 0) {
    throw rclcpp::exceptions::ParameterAlreadyDeclaredException(
      "parameter '" + name + "' has already been declared");
  }
  if (!descriptor.dynamic_typing) {
    // NOT_SET means that the caller named no type, so the default value decides: a default of 1.5
    // makes the parameter a double. Overrides are not consulted yet, so they cannot choose the
    // type.
    if (type == PARAMETER_NOT_SET) {
      type = default_value.get_type();
    }
    // Still unset means neither a type nor a default was given. This throws even when an override
    // exists for the name.
    if (type == PARAMETER_NOT_SET) {
      throw rclcpp::exceptions::InvalidParameterTypeException(
        name, "cannot declare a statically typed parameter with an uninitialized value");
    }
    descriptor.type = static_cast<uint8_t>(type);
  }
  ParameterEvent event;
  const SetParametersResult result =
    declare_common(name, default_value, descriptor, parameters_, true, &event, ignore_override);
  if (!result.successful) {
    static const char kWrongType[] = "Wrong parameter type";
    // The reason's opening words pick the exception; sizeof counts the closing null, hence the
    // minus 1, which compares 20 characters. Any other refusal, such as one from a set callback,
    // becomes an InvalidParameterValueException, so changing the wording of a type error changes
    // what callers catch.
    if (result.reason.compare(0, sizeof(kWrongType) - 1, kWrongType) == 0) {
      throw rclcpp::exceptions::InvalidParameterTypeException(name, result.reason);
    }
    throw rclcpp::exceptions::InvalidParameterValueException(
      "parameter '" + name + "' could not be set: " + result.reason);
  }
  emit(event);
  return parameters_.at(name).value;
}

const rclcpp::ParameterValue & NodeParameters::declare_parameter(
  const std::string & name, const rclcpp::ParameterValue & default_value,
  const ParameterDescriptor & parameter_descriptor, bool ignore_override)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ModificationGuard guard(modification_allowed_);
  // PARAMETER_NOT_SET asks declare_locked to take the type from default_value.
  return declare_locked(
    name, PARAMETER_NOT_SET, default_value, parameter_descriptor, ignore_override);
}

const rclcpp::ParameterValue & NodeParameters::declare_parameter(
  const std::string & name, rclcpp::ParameterType type,
  const ParameterDescriptor & parameter_descriptor, bool ignore_override)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ModificationGuard guard(modification_allowed_);
  // Refused here because declare_locked would read NOT_SET as a request to use the default's type,
  // and this overload has no default.
  if (type == PARAMETER_NOT_SET) {
    throw std::invalid_argument{
      "declare_parameter(): the provided parameter type cannot be rclcpp::PARAMETER_NOT_SET"};
  }
  if (parameter_descriptor.dynamic_typing) {
    throw std::invalid_argument{
      "declare_parameter(): cannot declare parameter of specific type and pass descriptor"
      "with `dynamic_typing=true`"};
  }
  // The empty default leaves the parameter unset unless an override supplies a value. Until one is
  // set, get_parameter(name) throws ParameterUninitializedException.
  return declare_locked(
    name, type, rclcpp::ParameterValue(), parameter_descriptor, ignore_override);
}

void NodeParameters::undeclare_parameter(const std::string & name)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ModificationGuard guard(modification_allowed_);
  // Only a declared, writable, dynamically typed parameter can go, and each other case has its own
  // exception. Set callbacks are not asked.
  const auto found = parameters_.find(name);
  if (found == parameters_.end()) {
    throw rclcpp::exceptions::ParameterNotDeclaredException(
      "cannot undeclare parameter '" + name + "' which has not yet been declared");
  }
  if (found->second.descriptor.read_only) {
    throw rclcpp::exceptions::ParameterImmutableException(
      "cannot undeclare parameter '" + name + "' because it is read-only");
  }
  if (!found->second.descriptor.dynamic_typing) {
    throw rclcpp::exceptions::InvalidParameterTypeException(
      name, "cannot undeclare an statically typed parameter");
  }
  ParameterEvent event;
  // Built before the erase, which would invalidate found, so the event still carries the last
  // value.
  event.deleted_parameters.push_back(
    rclcpp::Parameter(found->first, found->second.value).to_parameter_msg());
  parameters_.erase(found);
  emit(event);
}

bool NodeParameters::has_parameter(const std::string & name) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return parameters_.count(name) > 0;
}

std::vector<SetParametersResult> NodeParameters::set_parameters(
  const std::vector<rclcpp::Parameter> & parameters)
{
  std::vector<SetParametersResult> results;
  results.reserve(parameters.size());
  // Each parameter is a change of its own, with its own callbacks and event: a refused one leaves
  // the earlier ones set. The mutex is released between them, so another thread may step in. An
  // exception, for instance for an undeclared name, loses the results gathered so far but does not
  // undo those sets.
  for (const rclcpp::Parameter & parameter : parameters) {
    results.push_back(set_parameters_atomically({parameter}));
  }
  return results;
}

SetParametersResult NodeParameters::set_parameters_atomically(
  const std::vector<rclcpp::Parameter> & parameters)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ModificationGuard guard(modification_allowed_);
  SetParametersResult result;

  std::vector<const rclcpp::Parameter *> to_declare;
  // This pass only sorts names into known and new and turns away what cannot be set, so a return
  // or exception here leaves parameters_ as it was.
  for (const rclcpp::Parameter & parameter : parameters) {
    const std::string & name = parameter.get_name();
    if (name.empty()) {
      throw rclcpp::exceptions::InvalidParametersException("parameter name must not be empty");
    }
    const auto found = parameters_.find(name);
    if (found == parameters_.end()) {
      if (!allow_undeclared_) {
        throw rclcpp::exceptions::ParameterNotDeclaredException(
          "parameter '" + name + "' cannot be set because it was not declared");
      }
      // Points into the caller's list, which outlives this call.
      to_declare.push_back(&parameter);
      continue;
    }
    if (found->second.descriptor.read_only) {
      result.successful = false;
      result.reason = "parameter '" + name + "' cannot be set because it is read-only";
      return result;
    }
  }

  // New names are declared on the side first, so that a refusal later leaves nothing changed
  // and the callbacks see the whole change once.
  ParameterInfos staged;
  // Filled along the way but emitted only at the end, so a refused change reports nothing.
  ParameterEvent event;
  ParameterDescriptor dynamic;
  dynamic.dynamic_typing = true;
  for (const rclcpp::Parameter * parameter : to_declare) {
    // Callbacks are off because they run once for the whole list further down. Overrides still
    // count, so the value staged may differ from the one passed in.
    result = declare_common(
      parameter->get_name(), parameter->get_parameter_value(), dynamic, staged, false, &event,
      false);
    if (!result.successful) {
      return result;
    }
  }
  std::vector<rclcpp::Parameter> to_set = parameters;
  for (rclcpp::Parameter & parameter : to_set) {
    const auto declared = staged.find(parameter.get_name());
    if (declared != staged.end()) {
      // Carries the staged value over, so that callbacks see what will really be stored: setting
      // an undeclared name to 3 when its override is 5 gives 5.
      parameter = rclcpp::Parameter(parameter.get_name(), declared->second.value);
    }
  }

  // A value of type NOT_SET undeclares; as in rclcpp, that is refused for a statically typed
  // parameter before any type check or callback sees it.
  std::vector<std::string> to_undeclare;
  for (const rclcpp::Parameter & parameter : to_set) {
    const auto found = parameters_.find(parameter.get_name());
    // Setting NOT_SET on a parameter that has no value yet is not an undeclaration, so it goes on
    // as an ordinary set.
    if (
      parameter.get_type() == PARAMETER_NOT_SET && found != parameters_.end() &&
      found->second.value.get_type() != PARAMETER_NOT_SET) {
      if (!found->second.descriptor.dynamic_typing) {
        result.successful = false;
        result.reason = "cannot undeclare an statically typed parameter";
        return result;
      }
      to_undeclare.push_back(parameter.get_name());
    }
  }

  // The one point where a change can still be refused and the first where parameters_ is written;
  // from here on the steps only complete the change.
  result = set_atomically_common(to_set, parameters_, true, allow_undeclared_);
  if (!result.successful) {
    return result;
  }
  for (const auto & declared : staged) {
    // Replaces the bare entries just created with the staged ones. Their descriptors have
    // dynamic_typing set, without which the new parameters would count as statically typed and
    // could not be undeclared.
    parameters_[declared.first] = declared.second;
  }
  for (const std::string & name : to_undeclare) {
    const auto found = parameters_.find(name);
    // A name listed twice is already gone the second time round.
    if (found != parameters_.end()) {
      event.deleted_parameters.push_back(
        rclcpp::Parameter(found->first, found->second.value).to_parameter_msg());
      parameters_.erase(found);
    }
  }
  for (const rclcpp::Parameter & parameter : to_set) {
    const std::string & name = parameter.get_name();
    // What was neither newly declared nor undeclared counts as changed, even when the new value
    // equals the old one.
    if (
      staged.count(name) == 0 &&
      std::find(to_undeclare.begin(), to_undeclare.end(), name) == to_undeclare.end()) {
      event.changed_parameters.push_back(parameter.to_parameter_msg());
    }
  }
  emit(event);
  return result;
}

rclcpp::Parameter NodeParameters::get_parameter(const std::string & name) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto found = parameters_.find(name);
  if (found != parameters_.end()) {
    // A dynamically typed parameter without a value is returned as NOT_SET, while a statically
    // typed one throws, since its reader expects the declared type.
    if (
      found->second.value.get_type() != PARAMETER_NOT_SET ||
      found->second.descriptor.dynamic_typing) {
      return rclcpp::Parameter(name, found->second.value);
    }
    throw rclcpp::exceptions::ParameterUninitializedException(name);
  }
  if (allow_undeclared_) {
    // With undeclared parameters allowed, an unknown name reads as a parameter of type NOT_SET and
    // is not declared by this.
    return rclcpp::Parameter(name);
  }
  throw rclcpp::exceptions::ParameterNotDeclaredException(name);
}

bool NodeParameters::get_parameter(const std::string & name, rclcpp::Parameter & parameter) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const auto found = parameters_.find(name);
  // Unknown and unset look the same to the caller: both give false, without an exception, and
  // leave the output argument untouched.
  if (found == parameters_.end() || found->second.value.get_type() == PARAMETER_NOT_SET) {
    return false;
  }
  parameter = rclcpp::Parameter(name, found->second.value);
  return true;
}

std::vector<rclcpp::Parameter> NodeParameters::get_parameters(
  const std::vector<std::string> & names) const
{
  // Held over the whole loop so that all values come from the same moment; get_parameter locks it
  // again, which a recursive mutex permits. One name that throws loses the whole list.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<rclcpp::Parameter> parameters;
  parameters.reserve(names.size());
  for (const std::string & name : names) {
    parameters.push_back(get_parameter(name));
  }
  return parameters;
}

std::vector<ParameterDescriptor> NodeParameters::describe_parameters(
  const std::vector<std::string> & names) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<ParameterDescriptor> descriptors;
  descriptors.reserve(names.size());
  for (const std::string & name : names) {
    const auto found = parameters_.find(name);
    if (found != parameters_.end()) {
      descriptors.push_back(found->second.descriptor);
    } else if (allow_undeclared_) {
      // The answer keeps one entry per requested name, in order, so an unknown name gets a
      // descriptor with nothing but its name filled in.
      ParameterDescriptor unknown;
      unknown.name = name;
      descriptors.push_back(unknown);
    } else {
      throw rclcpp::exceptions::ParameterNotDeclaredException(name);
    }
  }
  return descriptors;
}

std::vector<uint8_t> NodeParameters::get_parameter_types(
  const std::vector<std::string> & names) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  std::vector<uint8_t> types;
  types.reserve(names.size());
  for (const std::string & name : names) {
    const auto found = parameters_.find(name);
    if (found != parameters_.end()) {
      // Taken from the current value, not from the descriptor: a parameter declared as a double
      // but not yet set reports NOT_SET.
      types.push_back(static_cast<uint8_t>(found->second.value.get_type()));
    } else if (allow_undeclared_) {
      types.push_back(PARAMETER_NOT_SET);
    } else {
      throw rclcpp::exceptions::ParameterNotDeclaredException(name);
    }
  }
  return types;
}

rcl_interfaces::msg::ListParametersResult NodeParameters::list_parameters(
  const std::vector<std::string> & prefixes, uint64_t depth) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  constexpr char kSeparator = '.';
  const bool recursive = depth == rcl_interfaces::srv::ListParameters::Request::DEPTH_RECURSIVE;
  const auto within_depth = [&](const std::string & rest) {
    // Counts separators: with no prefixes, depth 2 lists a.b (one dot) but not a.b.c (two dots).
    return recursive ||
           static_cast<uint64_t>(std::count(rest.begin(), rest.end(), kSeparator)) < depth;
  };
  rcl_interfaces::msg::ListParametersResult result;
  for (const auto & entry : parameters_) {
    const std::string & name = entry.first;
    // Without prefixes depth alone decides; with prefixes this is false and at least one of them
    // has to match.
    const bool listed_by_depth = prefixes.empty() && within_depth(name);
    const bool listed_by_prefix =
      std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string & prefix) {
        // A parameter named exactly like the prefix is listed whatever the depth.
        if (name == prefix) {
          return true;
        }
        // The separator is part of the match, so prefix arm finds arm.speed but not
        // armature.speed.
        if (name.rfind(prefix + kSeparator, 0) == 0) {
          // The rest keeps its leading separator, which counts towards the depth: for prefix a,
          // depth 2 lists a.b but not a.b.c.
          return within_depth(name.substr(prefix.size()));
        }
        return false;
      });
    if (!listed_by_depth && !listed_by_prefix) {
      continue;
    }
    result.names.push_back(name);
    // Only the direct parent is reported, and once: a.b.c and a.b.d together add a.b, but not a.
    const size_t last_separator = name.find_last_of(kSeparator);
    if (last_separator != std::string::npos) {
      const std::string prefix = name.substr(0, last_separator);
      if (
        std::find(result.prefixes.begin(), result.prefixes.end(), prefix) ==
        result.prefixes.end()) {
        result.prefixes.push_back(prefix);
      }
    }
  }
  return result;
}

OnSetParametersCallbackHandle::SharedPtr NodeParameters::add_on_set_parameters_callback(
  OnParametersSetCallbackType callback)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ModificationGuard guard(modification_allowed_);
  auto handle = std::make_shared<OnSetParametersCallbackHandle>();
  handle->callback = std::move(callback);
  // The list does not keep the handle alive. The caller must hold on to what is returned, or the
  // callback silently drops out at the next change. Going in at the front makes the newest
  // callback run first.
  on_set_callbacks_.emplace_front(handle);
  return handle;
}

void NodeParameters::remove_on_set_parameters_callback(
  const OnSetParametersCallbackHandle * const handler)
{
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  ModificationGuard guard(modification_allowed_);
  // Matched by the handle's address. Once removed, the callback is no longer called even if its
  // owner keeps the handle, and removing it a second time throws.
  const auto found = std::find_if(
    on_set_callbacks_.begin(), on_set_callbacks_.end(),
    [handler](const auto & weak) { return weak.lock().get() == handler; });
  if (found == on_set_callbacks_.end()) {
    throw std::runtime_error("Callback doesn't exist");
  }
  on_set_callbacks_.erase(found);
}

const std::map<std::string, rclcpp::ParameterValue> & NodeParameters::get_parameter_overrides()
  const
{
  // Returned without the mutex, which holds as long as no method changes the overrides after
  // construction.
  return parameter_overrides_;
}

}  // namespace node_interfaces
}  // namespace rclcpp
