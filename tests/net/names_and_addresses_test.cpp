/*
 * Tables of inputs and expected results for the text handling around joining: typed addresses,
 * room list addresses, player names and the list of public rooms. Nothing here opens a socket.
 * Typed addresses can be refused, while the room list splitter returns a result directly and falls
 * back to port 7777.
 */
#include <gtest/gtest.h>

#include "src/net/net.hpp"
#include "src/net/room_address.hpp"

namespace tarku {
namespace {

// For an invalid entry `host` and `port` are fillers that the loop does not read.
struct JoinCase {
    const char* typed;
    bool valid;
    const char* host;
    int port;
};

TEST(RoomAddress, JoinAddressesSplitTheWayPlayersTypeThem) {
    const JoinCase cases[] = {
        {"192.168.0.10", true, "192.168.0.10", 7777},
        {"  10.0.0.2:7800  ", true, "10.0.0.2", 7800},
        {"host:78x0", true, "host", 780},     // non-digits are skipped
        {"host:7800.9", true, "host", 7800},  // a decimal point ends the number
        {"::1", true, "::1", 7777},           // two colons: an IPv6 literal, whole
        {"fe80::1:7800", true, "fe80::1:7800", 7777},
        {":7800", true, ":7800", 7777},  // a leading colon is part of the host
        {"host:", false, "", 0},         // no digits give 0
        {"host:abc", false, "", 0},
        {"host:0", false, "", 0},
        {"host:-5", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:99999999999999999999", false, "", 0},
        {"host:65535", true, "host", 65535},
        {"   ", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& c : cases) {
        auto parsed = RoomAddress::parse_join(c.typed);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.typed;
        // A refused address has no value to look into, so the loop moves on.
        if (!parsed) continue;
        EXPECT_EQ(parsed->host, c.host) << c.typed;
        EXPECT_EQ(parsed->port, c.port) << c.typed;
    }
}

TEST(RoomAddress, RoomListAddressesSplitAtTheLastColon) {
    EXPECT_EQ(RoomAddress::split_room("127.0.0.1:7790").port, 7790);
    EXPECT_EQ(RoomAddress::split_room("127.0.0.1:7790").host, "127.0.0.1");
    EXPECT_EQ(RoomAddress::split_room("salas").port, 7777);
    // A colon at the very start does not split here either, just as in a typed address.
    EXPECT_EQ(RoomAddress::split_room(":7790").host, ":7790");
}

// Blanks are trimmed before the cut to sixteen characters, which is why a cut can leave one at the
// end. A line break, \r\n included, turns into a single blank, and whatever ends up empty becomes
// "Jogador".
TEST(NetNames, CleanNameMakesOneShortLine) {
    struct Case {
        std::string raw, clean;
    };
    const Case cases[] = {
        {"  Ana  ", "Ana"},
        {"Ana\nBeatriz", "Ana Beatriz"},
        {"Ana\r\nBia", "Ana Bia"},
        {"   ", "Jogador"},
        {"", "Jogador"},
        {"abcdefghijklmnopqrstu", "abcdefghijklmnop"},
        // Cut by characters, not bytes, and a cut name may end in a blank.
        {"ÁÉÍÓÚáéíóúçãõâêô€x", "ÁÉÍÓÚáéíóúçãõâêô"},
        {"abcdefghijklmno pq", "abcdefghijklmno "},
        {std::string("bad\xff\xfe"), "Jogador"},  // not UTF-8: no name at all
    };
    for (const auto& c : cases) EXPECT_EQ(Net::clean_name(c.raw), c.clean) << c.raw;
}

TEST(NetRooms, TwentyPublicRoomsOnConsecutivePorts) {
    // Set before rooms() is read, because the addresses below are built from this host.
    Net::set_vps_host("127.0.0.1");
    const auto& rooms = Net::rooms();
    ASSERT_EQ(rooms.size(), 20u);
    EXPECT_EQ(rooms.front().name, "Sala 1");
    EXPECT_EQ(rooms.front().address, "127.0.0.1:7777");
    EXPECT_EQ(rooms.back().name, "Sala 20");
    EXPECT_EQ(rooms.back().address, "127.0.0.1:7796");
    // Room n listens on 7776 + n, so 7780 is the fourth and 7796 the twentieth. An address outside
    // the list is returned as its own name.
    EXPECT_EQ(Net::room_name("127.0.0.1:7780"), "Sala 4");
    EXPECT_EQ(Net::room_name("10.1.1.1:7777"), "10.1.1.1:7777");
    EXPECT_EQ(Net::default_address(), "127.0.0.1:7777");
}

}  // namespace
}  // namespace tarku
