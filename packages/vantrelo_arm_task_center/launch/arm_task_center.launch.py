# Copyright 2026 Vantrelo arm task center contributors
# SPDX-License-Identifier: Apache-2.0

"""Starts the arm task center with a parameter file.

    ros2 launch vantrelo_arm_task_center arm_task_center.launch.py \
        [params_file:=<yaml>] [namespace:=<ns>] [log_level:=info]

The node's endpoint names in the sample parameter file are absolute, so a
namespace alone does not separate two arms on one network: give each arm its
own parameter file, or remap the names. For a second arm, for example:

    ros2 launch vantrelo_arm_task_center arm_task_center.launch.py namespace:=arm2 \
        stop_topic:=/arm2/stop action_name:=/arm2/arm_task_center \
        status_topic:=/arm2/task_center_status exception_handle:=/arm2/exception_handle

(the same as the node's own remapping rules, e.g. /robot/stop_topic:=/arm2/stop).
"""

import os

from ament_index_python.packages import get_package_share_directory
from launch import LaunchDescription
from launch.actions import DeclareLaunchArgument
from launch.substitutions import LaunchConfiguration
from launch_ros.actions import Node

_PACKAGE = 'vantrelo_arm_task_center'

# Remappable endpoint names: launch argument, the sample parameter file's name.
_REMAPPABLE = [
    ('stop_topic', '/robot/stop_topic'),
    ('action_name', '/vantrelo_arm_action/arm_task_center'),
    ('status_topic', '/vantrelo_arm/task_center_status'),
    # The exception service and topic share this name: one rule remaps both.
    ('exception_handle', '/exception_handle'),
]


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
    ]
    remappings = []
    for argument, default_name in _REMAPPABLE:
        arguments.append(DeclareLaunchArgument(
            argument, default_value=default_name,
            description='Name the node uses in place of ' + default_name))
        remappings.append((default_name, LaunchConfiguration(argument)))

    node = Node(
        package=_PACKAGE,
        executable='arm_task_center',
        name='vantrelo_arm_task_center',
        namespace=LaunchConfiguration('namespace'),
        parameters=[LaunchConfiguration('params_file')],
        remappings=remappings,
        ros_arguments=['--log-level', LaunchConfiguration('log_level')],
        output='screen',
        emulate_tty=True,
    )
    return LaunchDescription(arguments + [node])
