// Copyright 2026 Vantrelo arm task center contributors
// SPDX-License-Identifier: Apache-2.0

/* A plain Cyclone DDS program, idlc types only (no rclcpp): echoes
 * std_msgs/String from rt/plain/in to rt/plain/out and Float64MultiArray from
 * rt/plain/array_in to rt/plain/array_out, over the loopback configuration
 * rclcpp uses. Prints "ready" once its endpoints exist; ends on SIGTERM. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

#include "dds/dds.h"
#include "wire_types.h"  // NOLINT(build/include_subdir): idlc writes it to the build folder

// Forwards samples unchanged from two input topics to two output topics until a signal sets this
// flag. main() creates the domain, the participant and one reader and writer pair per type, then
// sleeps on a waitset that wakes when a reader holds data. After each wake-up or timeout, both
// pairs are drained. The flag is the sole state shared with the signal handler, which is why it
// has a type that a handler may write.
static volatile sig_atomic_t stop = 0;

static void on_term(int signum)
{
  (void)signum;
  stop = 1;
}

// Keeps traffic on the loopback address. With multicast off, participants find each other by
// unicast to the listed peer, trying the ports of participant indexes up to 30.
static const char * config =
  "<CycloneDDS xmlns=\"https://cdds.io/config\"><Domain Id=\"any\">"
  "<General><Interfaces><NetworkInterface address=\"127.0.0.1\"/></Interfaces>"
  "<AllowMulticast>false</AllowMulticast></General>"
  "<Discovery><ParticipantIndex>auto</ParticipantIndex>"
  "<MaxAutoParticipantIndex>30</MaxAutoParticipantIndex>"
  "<Peers><Peer address=\"127.0.0.1\"/></Peers></Discovery>"
  "</Domain></CycloneDDS>";

struct echo
{
  dds_entity_t reader;
  dds_entity_t writer;
  const dds_topic_descriptor_t * type;
};

static struct echo make_echo(
  dds_entity_t participant, const dds_qos_t * qos, const dds_topic_descriptor_t * type,
  const char * in, const char * out)
{
  struct echo e;
  e.reader =
    dds_create_reader(participant, dds_create_topic(participant, type, in, NULL, NULL), qos, NULL);
  e.writer =
    dds_create_writer(participant, dds_create_topic(participant, type, out, NULL, NULL), qos, NULL);
  e.type = type;
  return e;
}

static void pump(const struct echo * e)
{
  // A NULL entry asks dds_take to lend its own memory instead of filling a caller's buffer. The
  // loan has to be returned after use, and the entry set back to NULL so that the next take
  // borrows again.
  void * samples[1] = {NULL};
  dds_sample_info_t info;
  while (dds_take(e->reader, samples, &info, 1, 1) == 1) {
    // A sample without valid data reports just a change of instance state, so there is nothing to
    // forward, but its loan is still returned.
    if (info.valid_data) {
      dds_write(e->writer, samples[0]);
    }
    dds_return_loan(e->reader, samples, 1);
    samples[0] = NULL;
  }
}

int main(void)
{
  signal(SIGTERM, on_term);
  const char * env = getenv("ROS_DOMAIN_ID");
  // An unset or empty variable gives domain 0, and "7" gives 7.
  const dds_domainid_t domain = env && *env ? (dds_domainid_t)atoi(env) : 0;
  // Has to come before the participant, which would otherwise create the domain implicitly without
  // this configuration.
  dds_create_domain(domain, config);
  const dds_entity_t participant = dds_create_participant(domain, NULL, NULL);
  dds_qos_t * qos = dds_create_qos();
  dds_qset_reliability(qos, DDS_RELIABILITY_RELIABLE, DDS_INFINITY);
  dds_qset_history(qos, DDS_HISTORY_KEEP_LAST, 10);
  const struct echo strings =
    make_echo(participant, qos, &std_msgs_msg_dds__String__desc, "rt/plain/in", "rt/plain/out");
  const struct echo arrays = make_echo(
    participant, qos, &std_msgs_msg_dds__Float64MultiArray__desc, "rt/plain/array_in",
    "rt/plain/array_out");
  dds_delete_qos(qos);
  const dds_entity_t waitset = dds_create_waitset(participant);
  dds_waitset_attach(waitset, dds_create_readcondition(strings.reader, DDS_ANY_STATE), 0);
  dds_waitset_attach(waitset, dds_create_readcondition(arrays.reader, DDS_ANY_STATE), 0);
  printf("ready\n");
  fflush(stdout);
  while (!stop) {
    // The timeout lets the loop notice the stop flag within about 100 ms when no data comes. The
    // result is not needed, as pump() simply returns on an empty reader.
    dds_waitset_wait(waitset, NULL, 0, DDS_MSECS(100));
    pump(&strings);
    pump(&arrays);
  }
  // Deleting the participant also deletes the topics, readers, writers and waitset created under
  // it.
  dds_delete(participant);
  return 0;
}
