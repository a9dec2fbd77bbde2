// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

// A peer that sends parameter requests of any size to a node's set_parameters
// service, as a hostile or broken process on the domain could:
//   oversized_request_peer SERVICE COUNTxBYTES...
// Each COUNTxBYTES is one request setting an undeclared string-array parameter
// of COUNT strings of BYTES characters. Prints "sent N requests" once all are
// written, then spins (so that its writer can deliver them) until SIGINT.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <rcl_interfaces/msg/parameter.hpp>
#include <rcl_interfaces/msg/parameter_type.hpp>
#include <rcl_interfaces/srv/set_parameters.hpp>
#include <rclcpp/rclcpp.hpp>
#include <string>
#include <vector>

namespace
{

using SetParameters = rcl_interfaces::srv::SetParameters;

bool parse_request(const std::string & spec, std::size_t & count, std::size_t & bytes)
{
  const auto x = spec.find('x');
  if (x == std::string::npos) {
    return false;
  }
  char * end = nullptr;
  count = std::strtoull(spec.c_str(), &end, 10);
  if (end != spec.c_str() + x) {
    return false;
  }
  bytes = std::strtoull(spec.c_str() + x + 1, &end, 10);
  return *end == '\0';
}

std::shared_ptr<SetParameters::Request> request_of(std::size_t count, std::size_t bytes)
{
  auto request = std::make_shared<SetParameters::Request>();
  rcl_interfaces::msg::Parameter parameter;
  parameter.name = "no_such_parameter";
  parameter.value.type = rcl_interfaces::msg::ParameterType::PARAMETER_STRING_ARRAY;
  parameter.value.string_array_value.assign(count, std::string(bytes, 'x'));
  request->parameters.push_back(std::move(parameter));
  return request;
}

}  // namespace

int main(int argc, char ** argv)
{
  const auto args = rclcpp::init_and_remove_ros_arguments(argc, argv);
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: %s SERVICE COUNTxBYTES...\n", args[0].c_str());
    return 2;
  }
  auto node = std::make_shared<rclcpp::Node>("oversized_request_peer");
  auto client = node->create_client<SetParameters>(args[1]);
  if (!client->wait_for_service(std::chrono::seconds(15))) {
    std::fprintf(stderr, "service %s not found\n", args[1].c_str());
    return 1;
  }
  for (std::size_t i = 2; i < args.size(); ++i) {
    std::size_t count = 0;
    std::size_t bytes = 0;
    if (!parse_request(args[i], count, bytes)) {
      std::fprintf(stderr, "not COUNTxBYTES: %s\n", args[i].c_str());
      return 2;
    }
    // Nobody waits for the answers: an oversized request gets none.
    client->async_send_request(request_of(count, bytes));
  }
  std::printf("sent %zu requests\n", args.size() - 2);
  std::fflush(stdout);
  rclcpp::spin(node);
  rclcpp::shutdown();
  return 0;
}
