/*
 * Tests UDPSocket and the address helpers: DottedAddress, which turns addresses into dotted IPv4
 * text, and LocalAddressFinder, which picks the local address a given peer would reach. UDPSocket
 * either binds a port or only sends, raises DataAvailable once per datagram read, keeps a bounded
 * queue, and reports the local address of the datagram read last. Receiver binds an ephemeral port
 * and records every datagram its handler reads, plus how deeply the handler nests; aimAt turns a
 * socket into a sender with no bound port of its own. Tests wait on the Qt event loop through
 * EventLoopWait, and those needing two private subnets or a network namespace are guarded by the
 * TOLVANE_REQUIRE macros.
 */
#include "DottedAddress.h"
#include "EventLoopWait.h"
#include "LocalAddressFinder.h"
#include "PrivateSubnets.h"
#include "TestEnvironment.h"
#include "UDPSocket.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <array>
#include <gtest/gtest.h>

namespace {
const QString Loopback = QStringLiteral("127.0.0.1");
// The SSDP multicast group address.
const QString SSDPGroup = QStringLiteral("239.255.255.250");

// A receiver on an ephemeral port of every local address that reads one
// datagram per DataAvailable, noting what LocalAddress says for each.
struct Receiver {
    UDPSocket socket;
    QList<Datagram> datagrams;
    QStringList localAddresses;
    // Counts DataAvailable raised. depth counts handlers running now and deepest keeps its peak,
    // so a peak above 1 means the event was raised again from inside a handler.
    int events = 0;
    int depth = 0;
    int deepest = 0;

    Receiver()
    {
        // Port 0 asks the system for a free port; boundPort() then gives the one chosen.
        socket.setPort(0);
        EXPECT_TRUE(socket.Connect());
        // The handler captures this, so a Receiver must stay where it was built.
        QObject::connect(&socket, &UDPSocket::DataAvailable, [this] {
            ++events;
            deepest = std::max(deepest, ++depth);
            datagrams.append(socket.Read());
            localAddresses.append(socket.LocalAddress());
            --depth;
        });
    }
};

// A send-only socket aimed at port.
void aimAt(UDPSocket& sender, int port)
{
    // With no port bound of its own, the port set here is where Write sends.
    sender.setBindsPort(false);
    sender.setPort(port);
    ASSERT_TRUE(sender.Connect());
}
} // namespace

TEST(UDPSocketTest, DatagramArrivesWithSenderAndLocalAddress)
{
    Receiver receiver;
    UDPSocket sender;
    aimAt(sender, receiver.socket.boundPort());
    sender.Write(Loopback, "M-SEARCH * HTTP/1.1\r\n\r\n");

    ASSERT_TRUE(EventLoopWait::until([&] { return receiver.events == 1; }));
    const Datagram& datagram = receiver.datagrams.first();
    EXPECT_EQ(datagram.Address, Loopback);
    // The datagram's source port is the one the send-only socket went out from, which boundPort
    // still reports.
    EXPECT_EQ(datagram.Port, sender.boundPort());
    EXPECT_EQ(datagram.Data, QByteArray("M-SEARCH * HTTP/1.1\r\n\r\n"));
    EXPECT_EQ(receiver.localAddresses.first(), Loopback);
    EXPECT_EQ(receiver.socket.LocalAddress(), Loopback); // of the last one read
}

TEST(UDPSocketTest, EachDatagramRaisesOneEventWithoutRecursion)
{
    Receiver receiver;
    UDPSocket sender;
    aimAt(sender, receiver.socket.boundPort());
    sender.Write(Loopback, "first");
    sender.Write(Loopback, "second");

    ASSERT_TRUE(EventLoopWait::until([&] { return receiver.events == 2; }));
    // Settling runs the loop on after the second event, so a third event or a nested one would
    // still be counted.
    EventLoopWait::settle();
    EXPECT_EQ(receiver.events, 2);
    EXPECT_EQ(receiver.deepest, 1);
    EXPECT_EQ(receiver.datagrams.at(0).Data, QByteArray("first"));
    EXPECT_EQ(receiver.datagrams.at(1).Data, QByteArray("second"));
    // With both datagrams read, Read returns one with empty Data instead of blocking.
    EXPECT_TRUE(receiver.socket.Read().Data.isEmpty());
}

// Searches that wait together, from two interfaces: each one read must give
// the address of its own sender's interface, not that of the next in line.
TEST(UDPSocketTest, LocalAddressIsThatOfTheDatagramLastRead)
{
    PrivateSubnets subnets;
    TOLVANE_REQUIRE_PRIVATE_SUBNETS(subnets);
    Receiver receiver;
    std::array<QUdpSocket, 2> senders;
    for (size_t end = 0; end < senders.size(); ++end)
        ASSERT_TRUE(senders[end].bind(QHostAddress(PrivateSubnets::Addresses[end]), 0));
    // Interleaved so datagrams from both interfaces queue together; a LocalAddress taken from the
    // neighbouring datagram would shift the second list against the first.
    const size_t order[] = {0, 1, 0, 1};
    for (size_t end : order)
        senders[end].writeDatagram("search", QHostAddress(PrivateSubnets::Addresses[end]),
                                   quint16(receiver.socket.boundPort()));

    ASSERT_TRUE(EventLoopWait::until([&] { return receiver.events == 4; }));
    QStringList senderAddresses;
    for (const Datagram& datagram : receiver.datagrams)
        senderAddresses.append(datagram.Address);
    const QStringList expected = {PrivateSubnets::Addresses[0], PrivateSubnets::Addresses[1],
                                  PrivateSubnets::Addresses[0], PrivateSubnets::Addresses[1]};
    EXPECT_EQ(senderAddresses.join(' '), expected.join(' '));
    EXPECT_EQ(receiver.localAddresses.join(' '), expected.join(' '));
}

// Whoever saw a reply knows the reply socket's port; what they send there
// must not pile up in it.
TEST(UDPSocketTest, SendOnlySocketDropsWhatArrivesAtItsPort)
{
    constexpr int FloodCount = 1000;
    Receiver requester;
    UDPSocket replySocket;
    aimAt(replySocket, requester.socket.boundPort());
    int events = 0;
    QObject::connect(&replySocket, &UDPSocket::DataAvailable, [&] { ++events; });
    // A plain Qt socket floods the reply socket's port, which a peer would learn from the source
    // of a reply.
    QUdpSocket flooder;
    for (int i = 0; i < FloodCount; ++i)
        flooder.writeDatagram("flood", QHostAddress(Loopback), quint16(replySocket.boundPort()));

    EventLoopWait::settle();
    // No event and nothing to read: the send-only socket drops what arrives, yet it can still send
    // afterwards.
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(replySocket.Read().Data.isEmpty());
    replySocket.Write(Loopback, "reply");
    ASSERT_TRUE(EventLoopWait::until([&] { return requester.events == 1; }));
    EXPECT_EQ(requester.datagrams.first().Data, QByteArray("reply"));
}

// With a handler that reads nothing, what arrives stays queued: past the
// bound the oldest is dropped, and the datagrams kept are the last, in order.
TEST(UDPSocketTest, QueueHoldsAtMostItsBoundOfDatagrams)
{
    // With a bound of N, datagrams 0 to 4N-1 are sent and only N-N... the last N, numbers 3N to
    // 4N-1, are expected to be kept.
    constexpr qsizetype Sent = 4 * UDPSocket::MaximumDatagramsWaiting;
    // Sent between two drains; far fewer than the kernel's buffer holds.
    constexpr qsizetype Batch = 32;
    UDPSocket receiver;
    receiver.setPort(0);
    ASSERT_TRUE(receiver.Connect());
    QUdpSocket sender;
    // After each batch the loop runs 5 ms, so the socket moves the datagrams into its own queue
    // before the kernel buffer could fill and drop them.
    for (qsizetype n = 0; n < Sent; EventLoopWait::settle(std::chrono::milliseconds{5}))
        for (const qsizetype end = n + Batch; n < end; ++n)
            sender.writeDatagram(QByteArray::number(n), QHostAddress(Loopback), quint16(receiver.boundPort()));

    QByteArrayList kept;
    // Every datagram sent here is a nonempty number, so empty Data marks the end of the queue.
    for (Datagram datagram = receiver.Read(); !datagram.Data.isEmpty(); datagram = receiver.Read())
        kept.append(datagram.Data);
    QByteArrayList last;
    for (qsizetype n = Sent - UDPSocket::MaximumDatagramsWaiting; n < Sent; ++n)
        last.append(QByteArray::number(n));
    EXPECT_EQ(kept.size(), UDPSocket::MaximumDatagramsWaiting);
    EXPECT_EQ(kept, last);

    int events = 0;
    QObject::connect(&receiver, &UDPSocket::DataAvailable, [&] { ++events; });
    // A queue drained by hand still signals the next arrival.
    sender.writeDatagram("after", QHostAddress(Loopback), quint16(receiver.boundPort()));
    ASSERT_TRUE(EventLoopWait::until([&] { return events == 1; }));
    EXPECT_EQ(receiver.Read().Data, QByteArray("after"));
}

TEST(UDPSocketTest, ReplyReachesTheSendersOwnPort)
{
    Receiver requester;
    Receiver responder;
    // Sent from the requester's own bound port, where the reply must come.
    requester.socket.setPort(responder.socket.boundPort());
    requester.socket.Write(Loopback, "search");
    ASSERT_TRUE(EventLoopWait::until([&] { return responder.events == 1; }));

    UDPSocket replySocket;
    // The reply goes back to the source address and port the responder saw, which is the
    // requester's bound port.
    aimAt(replySocket, responder.datagrams.first().Port);
    replySocket.Write(responder.datagrams.first().Address, "reply");
    ASSERT_TRUE(EventLoopWait::until([&] { return requester.events == 1; }));
    EXPECT_EQ(requester.datagrams.first().Data, QByteArray("reply"));
}

TEST(UDPSocketTest, ConnectAfterNewPortSendsThere)
{
    Receiver first;
    Receiver second;
    UDPSocket sender;
    aimAt(sender, first.socket.boundPort());
    sender.Write(Loopback, "one");
    // Connect again after a new port redirects later writes; the first datagram still went only to
    // the first receiver.
    aimAt(sender, second.socket.boundPort());
    sender.Write(Loopback, "two");

    ASSERT_TRUE(EventLoopWait::until([&] { return first.events == 1 && second.events == 1; }));
    EXPECT_EQ(first.datagrams.first().Data, QByteArray("one"));
    EXPECT_EQ(second.datagrams.first().Data, QByteArray("two"));
}

TEST(UDPSocketTest, WriteReportsSendComplete)
{
    Receiver receiver;
    UDPSocket sender;
    aimAt(sender, receiver.socket.boundPort());
    QList<bool> completions;
    QObject::connect(&sender, &UDPSocket::SendComplete, [&](bool aborted) { completions.append(aborted); });
    sender.Write(Loopback, "x");
    ASSERT_TRUE(EventLoopWait::until([&] { return !completions.isEmpty(); }));
    // One completion, and false, as nothing was aborted.
    EXPECT_EQ(completions, QList<bool>{false});
}

TEST(UDPSocketTest, MulticastGroupMemberReceivesOverLoopback)
{
    TOLVANE_REQUIRE_NETNS();
    Receiver member;
    EXPECT_TRUE(member.socket.JoinMulticastGroup(SSDPGroup));
    UDPSocket sender;
    aimAt(sender, member.socket.boundPort());
    sender.Write(SSDPGroup, "NOTIFY * HTTP/1.1\r\n\r\n");

    ASSERT_TRUE(EventLoopWait::until([&] { return member.events == 1; }));
    EXPECT_EQ(member.datagrams.first().Address, Loopback);
    EXPECT_EQ(member.localAddresses.first(), Loopback);
    member.socket.LeaveMulticastGroup(SSDPGroup);
}

// A join binds a socket that is not bound yet; the group must still be the
// one it is a member of, and the one a leave later leaves. Linux hands a
// socket the datagrams of every group joined anywhere in the namespace, so
// the group is one that no other test, and no bridge, joins.
TEST(UDPSocketTest, JoinOnAnUnboundSocketBindsItAndJoins)
{
    TOLVANE_REQUIRE_NETNS();
    const QString group = QStringLiteral("239.255.77.1");
    UDPSocket member;
    // Not connected before the join; the join itself must bind port 0, which boundPort then
    // reports.
    member.setPort(0);
    int events = 0;
    QObject::connect(&member, &UDPSocket::DataAvailable, [&] {
        member.Read();
        ++events;
    });
    EXPECT_TRUE(member.JoinMulticastGroup(group));
    UDPSocket sender;
    aimAt(sender, member.boundPort());
    sender.Write(group, "NOTIFY * HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(EventLoopWait::until([&] { return events == 1; }));

    member.LeaveMulticastGroup(group);
    sender.Write(group, "NOTIFY * HTTP/1.1\r\n\r\n");
    // After the leave the second send must not arrive; settling gives it time to, and the count
    // stays 1.
    EventLoopWait::settle();
    EXPECT_EQ(events, 1);
}

TEST(LocalAddressTest, AddressesAreDottedIPv4)
{
    const struct {
        const char* name;
        QString address;
        QString dotted;
    } rows[] = {
        {"plain", "10.1.2.3", "10.1.2.3"},
        {"IPv4-mapped", "::ffff:10.1.2.3", "10.1.2.3"},
        {"mapped Loopback", "::ffff:127.0.0.1", "127.0.0.1"},
    };
    // IPv4-mapped IPv6 addresses lose their ::ffff: prefix and come out in plain dotted form.
    for (const auto& row : rows)
        EXPECT_EQ(DottedAddress::text(QHostAddress(row.address)), row.dotted) << row.name;
}

TEST(LocalAddressTest, LoopbackPeersSeeLoopbackAddress)
{
    for (const char* peer : {"127.0.0.1", "127.3.4.5", "::ffff:127.0.0.1"})
        EXPECT_EQ(LocalAddressFinder::forPeer(QHostAddress(QString(peer))), Loopback) << peer;
}

TEST(LocalAddressTest, PeerOnALocalSubnetSeesThatInterfacesAddress)
{
    PrivateSubnets subnets;
    TOLVANE_REQUIRE_PRIVATE_SUBNETS(subnets);
    for (int end = 0; end < PrivateSubnets::Addresses.size(); ++end) {
        const QString neighbour = PrivateSubnets::neighbour(end);
        // The neighbour of each subnet must get the local address at the same index.
        EXPECT_EQ(LocalAddressFinder::forPeer(QHostAddress(neighbour)), PrivateSubnets::Addresses[end])
            << neighbour.toStdString();
    }
}

TEST(LocalAddressTest, PeerBeyondTheSubnetsGetsOneOfThisMachinesAddresses)
{
    const QString address = LocalAddressFinder::forPeer(QHostAddress(QStringLiteral("198.51.100.1")));
    const QHostAddress local(address);
    EXPECT_EQ(local.protocol(), QAbstractSocket::IPv4Protocol) << address.toStdString();
    EXPECT_TRUE(QNetworkInterface::allAddresses().contains(local)) << address.toStdString();
}
