// Process entry of the arm task center: init ROS 2, build and initialise the
// node, serve it on an 8-thread executor until SIGINT or SIGTERM.
#include <cstdio>
#include <exception>
#include <memory>
#include <rclcpp/rclcpp.hpp>

#include "task_threads.hpp"
#include "vantrelo_arm_task_center/arm_task_center.hpp"

namespace
{

// A task still ending at shutdown (its tree is halted) gets this long to
// report before the process exits.
constexpr std::chrono::milliseconds kTaskEndGrace{2000};

}  // namespace

int main(int argc, char ** argv)
{
  std::shared_ptr<vantrelo_arm::ArmTaskCenter> node;
  try {
    rclcpp::init(argc, argv, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::All);
    node = std::make_shared<vantrelo_arm::ArmTaskCenter>();
    node->init();
  } catch (const std::exception & e) {
    std::fprintf(stderr, "arm_task_center: start-up failed: %s\n", e.what());
    rclcpp::shutdown();
    node.reset();
    return 1;
  }

  auto executor =
    std::make_shared<rclcpp::executors::MultiThreadedExecutor>(rclcpp::ExecutorOptions(), 8, true);
  executor->add_node(node);
  executor->spin();

  rclcpp::shutdown(nullptr, "user called rclcpp::shutdown()");
  executor.reset();
  node.reset();
  vantrelo_arm::TaskThreads::WaitAllFinished(kTaskEndGrace);
  return 0;
}
