#include "Platform/MountWatcher.h"

#include "Platform/Linux/BlockDevices.h"
#include "Platform/Linux/VolumeChoice.h"
#include "Platform/RecordedMachine.h"
#include "support/SmallDisk.h"
#include "support/TurnedLoop.h"

#include <filesystem>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

using namespace vh;
using namespace vh::test;
using testing::ElementsAre;
namespace fs = std::filesystem;

namespace vh {
void PrintTo(const VolumeFacts& volume, std::ostream* out) {
    *out << fmt::format("{} “{}” {} network {} internal {} {} {}", volume.path, volume.name,
                        volume.uuid.value_or("-"), volume.isNetwork, volume.isInternal, volume.host,
                        volume.share);
}
} // namespace vh

namespace {

TEST(MountWatcher, tellsOfMountsAndUnmounts) {
    MountWatcher watcher;
    TurnedLoop loop;
    int changes = 0;
    const auto watching = loop.watch(watcher.descriptor(), MainLoop::Readiness::exceptional, [&] {
        watcher.acknowledge();
        ++changes;
    });
    const auto changed = [&] {
        return std::exchange(changes, 0) > 0;
    };
    auto disk = std::make_optional<TmpfsMount>(1 << 20);
    ASSERT_TRUE(*disk) << "needs the right to mount";
    loop.waitUntil("the mount is told", changed);
    disk.reset();
    loop.waitUntil("the unmount is told", changed);
}

TEST(Volumes, ofThisMachineAreKnownWithoutAsking) {
    const std::vector<VolumeFacts> volumes = volumesNow();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes[0].path, "/");
    EXPECT_EQ(volumes[0].name, "System");
    EXPECT_FALSE(volumes[0].isNetwork);
}

TEST(Volumes, areToldApartByWhatTheyHangOn) {
    RecordedMachine machine;
    const std::string pci = "pci0000:00/0000:00:1d.0/";
    machine.add("259:2", pci + "nvme/nvme0/nvme0n1/nvme0n1p2", "S:disk\nE:ID_FS_UUID_ENC=root-uuid\n");
    machine.write("sys/devices/" + pci + "nvme/nvme0/nvme0n1/removable", "0\n");
    machine.add("8:17", pci + "usb2/2-1/2-1:1.0/host6/block/sdb/sdb1",
                "E:ID_FS_LABEL=My_Disk\nE:ID_FS_LABEL_ENC=My\\x20Disk\nE:ID_FS_UUID_ENC=1A2B-3C4D\n");
    machine.add("179:1", "platform/mmc_host/mmc0/mmc0:0001/block/mmcblk0/mmcblk0p1");
    machine.write("sys/devices/platform/mmc_host/mmc0/mmc0:0001/type", "SD\n");
    machine.add("179:9", "platform/mmc_host/mmc1/mmc1:0001/block/mmcblk1/mmcblk1p1");
    machine.write("sys/devices/platform/mmc_host/mmc1/mmc1:0001/type", "MMC\n");
    machine.add("259:5", "pci0000:00/0000:00:07.0/0000:04:00.0/nvme/nvme1/nvme1n1");
    machine.write("sys/devices/pci0000:00/0000:00:07.0/0000:04:00.0/removable", "removable\n");
    machine.add("254:3", "virtual/block/dm-3"); // encrypted, on the USB disk
    machine.link("../../../../" + pci + "usb2/2-1/2-1:1.0/host6/block/sdb/sdb1",
                 "sys/devices/virtual/block/dm-3/slaves/sdb1");
    machine.add("7:4", "virtual/block/loop4");
    machine.write("sys/devices/virtual/block/loop4/loop/backing_file", "/home/ana/image.iso\n");
    // Known by links alone, and by a file system that numbers itself.
    fs::create_directories(machine.root() + "/dev/disk/by-uuid");
    fs::create_directories(machine.root() + "/dev/disk/by-label");
    ASSERT_EQ(::mknod((machine.root() + "/dev/sdc1").c_str(), S_IFBLK | 0600, makedev(8, 33)), 0)
        << "needs the right to make devices";
    machine.link("../../sdc1", "dev/disk/by-uuid/c1-uuid");
    machine.link("../../sdc1", "dev/disk/by-label/Back\\x2fup");

    const auto table = parseMountInfo("1 0 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
                                      "2 1 8:17 / /m/a rw - vfat /dev/sdb1 rw\n"
                                      "3 1 179:1 / /m/b rw - vfat /dev/mmcblk0p1 rw\n"
                                      "4 1 179:9 / /m/c rw - ext4 /dev/mmcblk1p1 rw\n"
                                      "5 1 259:5 / /m/d rw - ext4 /dev/nvme1n1 rw\n"
                                      "6 1 254:3 / /m/e rw - ext4 /dev/mapper/luks rw\n"
                                      "7 1 7:4 / /m/f ro - iso9660 /dev/loop4 ro\n"
                                      "8 1 0:55 / /m/g rw - btrfs /dev/sdc1 rw\n"
                                      "9 1 0:56 / /m/h rw - fuse.jmtpfs jmtpfs rw\n"
                                      "10 1 0:57 / /m/i rw - zfs tank/data rw\n"
                                      "11 1 0:58 / /m/j\\040j rw - nfs4 server.lan:/export/films rw\n"
                                      "12 1 0:59 / /m/k rw - cifs //nas/photos rw\n"
                                      "13 1 0:60 / /m/l rw - fuse.sshfs ana@box: rw\n"
                                      "14 1 0:61 / /m/m rw - fuse https://dav.example.org/files/ rw\n"
                                      "15 1 0:62 / /m/n rw - tmpfs tmpfs rw\n");
    const auto none = std::nullopt;
    EXPECT_THAT(volumesIn(table, BlockDevices(machine.root())),
                ElementsAre(VolumeFacts{"/", "System", "root-uuid", false, true, "", ""},
                            VolumeFacts{"/m/a", "My Disk", "1A2B-3C4D", false, false, "", ""},
                            VolumeFacts{"/m/b", "b", none, false, false, "", ""},
                            VolumeFacts{"/m/c", "c", none, false, true, "", ""},
                            VolumeFacts{"/m/d", "d", none, false, false, "", ""},
                            VolumeFacts{"/m/e", "e", none, false, false, "", ""},
                            VolumeFacts{"/m/f", "f", none, false, false, "", ""},
                            VolumeFacts{"/m/g", "Back/up", "c1-uuid", false, true, "", ""},
                            VolumeFacts{"/m/h", "h", none, false, false, "", ""},
                            VolumeFacts{"/m/i", "i", none, false, true, "", ""},
                            VolumeFacts{"/m/j j", "j j", none, true, false, "server.lan", "/export/films"},
                            VolumeFacts{"/m/k", "k", none, true, false, "nas", "photos"},
                            VolumeFacts{"/m/l", "l", none, true, false, "box", ""},
                            VolumeFacts{"/m/m", "m", none, true, false, "dav.example.org", "files"}));
}

TEST(ShareSource, isReadInEveryForm) {
    const std::tuple<const char*, const char*, const char*> rows[]{
        {"//nas/photos/2026/", "nas", "photos/2026"},
        {"//ana@nas.lan/photos", "nas.lan", "photos"},
        {"//[fe80::1]/share", "fe80::1", "share"},
        {"server:/", "server", "/"},
        {"server:/export/films/", "server", "/export/films"},
        {"[2001:db8::7]:/export", "2001:db8::7", "/export"},
        {"ana@box:films", "box", "films"},
        {"https://ana:secret@dav.example.org:8443/a/b", "dav.example.org", "a/b"},
        {"ftp://host", "host", ""},
        {"/dev/disk/by-path/pci-0000:00:1d.0", "", ""},
        {"tank/data", "", ""},
        {"a/b:c", "", ""},
        {"portal", "", ""},
        {"//", "", ""},
        {":/export", "", ""},
        {"", "", ""},
    };
    for (const auto& [source, host, share] : rows) {
        const ShareSource parsed = parseShareSource(source);
        EXPECT_EQ(parsed.host, host) << source;
        EXPECT_EQ(parsed.share, share) << source;
    }
}

} // namespace
