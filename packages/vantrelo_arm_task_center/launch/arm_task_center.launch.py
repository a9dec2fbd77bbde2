# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

"""Starts the arm task center with a parameter file.

    ros2 launch vantrelo_arm_task_center arm_task_center.launch.py \
        [params_file:=<yaml>] [namespace:=<ns>] [log_level:=info] \
        [action_name:=<name>] [stop_topic:=<name>] [status_topic:=<name>] \
        [exception_handle:=<name>] [exception_service:=<name>] [exception_topic:=<name>] \
        [monitor_port:=<port>]

The node's endpoint names in the sample parameter file are absolute, so a
namespace alone does not separate two arms on one network. The name arguments
set the node's own name parameters (left empty, the parameter file's names
stand): Humble's rcl applies no remapping rule to an action name, so only the
parameter moves the action server on every distribution. `exception_handle`
names both the exception service and the exception topic, unless
`exception_service` or `exception_topic` names one of them. The status topic
has no parameter: `status_topic` is a remapping rule. `monitor_port` sets the
tree monitoring port (and the one above it; empty: the parameter file's, else
1667), so that a second arm on the same computer can be watched too
(`armctl tree --port 1669`). For a second arm:

    ros2 launch vantrelo_arm_task_center arm_task_center.launch.py namespace:=arm2 \
        action_name:=/arm2/arm_task_center stop_topic:=/arm2/stop \
        status_topic:=/arm2/task_center_status exception_handle:=/arm2/exception_handle \
        monitor_port:=1669
"""

import os

from ament_index_python.packages import get_package_share_directory
from launch import LaunchDescription
from launch.actions import DeclareLaunchArgument, OpaqueFunction
from launch.substitutions import LaunchConfiguration
from launch_ros.actions import Node

_PACKAGE = 'vantrelo_arm_task_center'

# Launch argument, the node's parameters it sets. Later rows win, so the
# specific exception arguments override the shared one.
NAME_ARGUMENTS = [
    ('action_name', ('arm_task_center_action',)),
    ('stop_topic', ('arm_stop_topic',)),
    ('exception_handle', ('exception_handle_service', 'exception_handle_topic')),
    ('exception_service', ('exception_handle_service',)),
    ('exception_topic', ('exception_handle_topic',)),
]
STATUS_TOPIC = '/vantrelo_arm/task_center_status'


def endpoint_parameters(names):
    """Map {launch argument: name} to the parameter overrides of the names given."""
    parameters = {}
    for argument, targets in NAME_ARGUMENTS:
        if names.get(argument):
            for target in targets:
                parameters[target] = names[argument]
    return parameters


def monitor_port_parameter(text):
    """Map the monitor_port argument to its parameter override ({} when empty).

    A text that is no integer is passed on as it is, for the node to refuse
    with its own error naming the parameter and the value.
    """
    if not text:
        return {}
    try:
        return {'monitor_port': int(text)}
    except ValueError:
        return {'monitor_port': text}


def _start_node(context):
    names = {argument: LaunchConfiguration(argument).perform(context)
             for argument, _ in NAME_ARGUMENTS}
    parameters = [LaunchConfiguration('params_file')]
    overrides = endpoint_parameters(names)
    monitor_port = LaunchConfiguration('monitor_port').perform(context)
    overrides.update(monitor_port_parameter(monitor_port))
    if overrides:
        parameters.append(overrides)
    status_topic = LaunchConfiguration('status_topic').perform(context)
    remappings = [(STATUS_TOPIC, status_topic)] if status_topic else []
    return [Node(
        package=_PACKAGE,
        executable='arm_task_center',
        name='vantrelo_arm_task_center',
        namespace=LaunchConfiguration('namespace'),
        parameters=parameters,
        remappings=remappings,
        ros_arguments=['--log-level', LaunchConfiguration('log_level')],
        output='screen',
        emulate_tty=True,
    )]


def generate_launch_description():
    sample_params = os.path.join(
        get_package_share_directory(_PACKAGE), 'params', 'arm_task_center.yaml')
    arguments = [
        DeclareLaunchArgument(
            'params_file', default_value=sample_params,
            description='Parameter file of the node (default: the installed sample)'),
        DeclareLaunchArgument(
            'namespace', default_value='',
            description='Namespace of the node (relative names only)'),
        DeclareLaunchArgument(
            'log_level', default_value='info',
            description='Log level of the rclcpp loggers (the log lines follow SPDLOG_LEVEL)'),
        DeclareLaunchArgument(
            'status_topic', default_value='',
            description='Topic of the status heartbeat in place of ' + STATUS_TOPIC),
        DeclareLaunchArgument(
            'monitor_port', default_value='',
            description='Tree monitoring port, 1..65534 (empty: the parameter file\'s, else 1667)'),
    ]
    for argument, targets in NAME_ARGUMENTS:
        arguments.append(DeclareLaunchArgument(
            argument, default_value='',
            description='Sets ' + ' and '.join(targets) + ' (empty: the parameter file\'s)'))
    return LaunchDescription(arguments + [OpaqueFunction(function=_start_node)])
