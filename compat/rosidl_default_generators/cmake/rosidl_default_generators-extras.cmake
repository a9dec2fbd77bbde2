# Makes rosidl_generate_interfaces() available with the generators Debian's
# rosidl provides. The order matters: each generator registers its extension
# when found, and the type supports build on the C and C++ generators' output.
foreach(_rosidl_default_generator
    rosidl_cmake
    rosidl_adapter
    rosidl_generator_c
    rosidl_generator_cpp
    rosidl_typesupport_introspection_c
    rosidl_typesupport_introspection_cpp)
  find_package(${_rosidl_default_generator} QUIET REQUIRED)
endforeach()
unset(_rosidl_default_generator)
