// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: MIT

// A process that serves a small tree to Groot2, as the node does, until its
// standard input closes: the peer of the tests that look at the server from
// outside its process (its address, its memory).
#include <cstdlib>
#include <iostream>
#include <string>

#include "behaviortree_cpp/loggers/groot2_publisher.h"
#include "test_nodes_fixture.h"

int main(int argc, char** argv)
{
  if(argc != 2)
  {
    std::cerr << "usage: " << argv[0] << " PORT" << std::endl;
    return 2;
  }
  BT::BehaviorTreeFactory factory;
  bt_test::registerTestNodes(factory);
  BT::Tree tree = factory.createTreeFromText(bt_test::treeXML("<Count name='a'/>"));
  BT::Groot2Publisher publisher(tree, static_cast<unsigned>(std::atoi(argv[1])));
  std::cout << "serving" << std::endl;
  std::string line;
  while(std::getline(std::cin, line))
  {}
  return 0;
}
