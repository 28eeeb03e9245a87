/*
 * Checks the parser, the dnsmasq text and the host line reader on literal strings, without files
 * or a running dnsmasq. The first two tests feed ini text through parse and look at the generated
 * configuration, since that is where a wrongly accepted value would show. The last covers the way
 * back from a log line.
 */
#include <platform/dhcpserver/AdapterConfiguration.h>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

TEST(AdapterConfiguration, TakesRangeListenAddressAndHosts)
{
    const AdapterConfiguration c = AdapterConfiguration::parse(
        "[LISTEN_ON]\n192.168.0.1\n[RANGE_SET]\nDHCPRange=192.168.0.100-192.168.0.200\n"
        "[GLOBAL_OPTIONS]\nSubnetMask=255.255.0.0\n[AA:BB:CC:DD:EE:01]\nIP=192.168.0.20\n");
    EXPECT_EQ(c.listenAddress, "192.168.0.1");
    EXPECT_EQ(c.hosts, (QList<QPair<QString, QString>>{{"AA:BB:CC:DD:EE:01", "192.168.0.20"}}));
    EXPECT_TRUE(c.refused.isEmpty());
    const QString conf = c.dnsmasqConfiguration("/private/leases");
    for (const char *line : {"port=0\n", "listen-address=192.168.0.1\n", "dhcp-range=192.168.0.100,192.168.0.200,255.255.0.0,1h\n",
                             "dhcp-host=AA:BB:CC:DD:EE:01,192.168.0.20\n", "dhcp-leasefile=/private/leases\n"})
        EXPECT_TRUE(conf.contains(line)) << line;
}

TEST(AdapterConfiguration, PassesNothingButMacPairsAndDottedAddresses)
{
    // The fourth text splits a section name over two lines: neither half has both brackets, so no
    // section opens and the IP line is dropped. Unknown keys such as dhcp-script match no branch
    // of parse.
    for (const char *ini : {"[:::::]\nIP=...\n", "[AA:BB:CC:DD:EE:01]\nIP=192.168.0.20\ndhcp-script=/bin/sh\n",
                            "[AA:BB:CC:DD:EE:01]\nIP=192.168.0.20,set:x\n", "[AA:BB:CC:DD:EE:0\n1]\nIP=1.2.3.4\n",
                            "[RANGE_SET]\nDHCPRange=1.2.3.4-1.2.3.5\nconf-file=/etc/x\n"}) {
        const QString conf = AdapterConfiguration::parse(ini).dnsmasqConfiguration("/l");
        EXPECT_FALSE(conf.contains("script")) << ini;
        EXPECT_FALSE(conf.contains("set:")) << ini;
        EXPECT_FALSE(conf.contains("conf-file")) << ini;
        EXPECT_FALSE(conf.contains("...")) << ini;
    }
    // The one entry is the section line; with no valid MAC in force, the IP line matches no branch
    // and adds nothing.
    EXPECT_EQ(AdapterConfiguration::parse("[:::::]\nIP=...\n").refused.size(), 1);
}

TEST(AdapterConfiguration, TurnsAnAcknowledgementIntoAHostLine)
{
    EXPECT_EQ(AdapterConfiguration::hostLine("dnsmasq-dhcp[12]: DHCPACK(vt0) 192.168.0.20 aa:bb:cc:dd:ee:01 module"),
              "Host AA:BB:CC:DD:EE:01 IP 192.168.0.20");
    // An offer is not yet a lease, so only DHCPACK lines count.
    EXPECT_EQ(AdapterConfiguration::hostLine("dnsmasq-dhcp[12]: DHCPOFFER(vt0) 192.168.0.20 aa:bb:cc:dd:ee:01"), "");
}

} // namespace
