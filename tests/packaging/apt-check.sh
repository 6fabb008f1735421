#!/usr/bin/env bash
# Installs the package with apt as a user would, checks it, and removes it again: only as root,
# and only inside a throwaway copy of this machine (an overlay of / on a tmpfs, in a private
# mount namespace, which vanish when the check ends), so the machine itself is never changed.
# Skipped where that cannot be made (not root, or no mount namespaces or overlayfs).
set -euo pipefail
source "$(dirname "$0")/package-env.sh"

if [ -z "${NORVANE_THROWAWAY_ROOT:-}" ]; then
    [ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
    require_tools unshare apt-get chroot
    unshare --mount true 2>/dev/null || skip "this machine allows no private mount namespace"
    # Re-run this script in a mount namespace of its own.
    rm -rf "$work"
    exec unshare --mount --propagation private env NORVANE_THROWAWAY_ROOT=1 bash "$0" "$out" "$version"
fi

# unshare replaced the first run of this script in its process, so the parent is the caller.
[ "$(readlink /proc/self/ns/mnt)" != "$(readlink "/proc/$PPID/ns/mnt")" ] || fail "not in a mount namespace of its own"

# The mounts go before the work folder does; rm never crosses into another file system, so
# nothing below the mounted layers (the machine's /dev, /proc and /sys among them) is touched.
layers="$work/layers"
mkdir -p "$layers"
trap 'umount -R "$layers" 2>/dev/null || umount -R -l "$layers" 2>/dev/null || true; rm -rf --one-file-system "$work"' EXIT
mount -t tmpfs -o size=1g norvane-throwaway "$layers" || skip "cannot mount a tmpfs here"
mkdir -p "$layers/upper" "$layers/work" "$layers/root"
mount -t overlay norvane-throwaway -o "lowerdir=/,upperdir=$layers/upper,workdir=$layers/work" "$layers/root" \
    || skip "cannot mount an overlay of / here"
throwaway="$layers/root"
[ "$(findmnt -n -o FSTYPE --target "$throwaway")" = overlay ] || fail "the throwaway root is not an overlay"
mount --rbind /dev "$throwaway/dev"
mount -t proc proc "$throwaway/proc"
mount --rbind /sys "$throwaway/sys"
mkdir -p "$throwaway/run/lock"

in_throwaway()
{
    chroot "$throwaway" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}

# man-db would rebuild its index for every installed page; it is not needed here.
rm -f "$throwaway/var/lib/man-db/auto-update"

if in_throwaway dpkg-query -W -f '${Status}' norvane 2>/dev/null | grep -q 'ok installed'; then
    skip "norvane is already installed on this machine"
fi

cp "$deb" "$throwaway/root/"
package="/root/$(basename "$deb")"

# Every dependency comes from the libraries this machine built against, so apt finds them all
# installed and has nothing to download.
in_throwaway apt-get install --yes "$package" >"$work/install.log" 2>&1 \
    || fail "apt-get install failed: $(tail -n 20 "$work/install.log")"
in_throwaway dpkg-query -W -f '${Status} ${Version}\n' norvane | grep -qx "install ok installed $version" \
    || fail "dpkg does not show norvane $version installed"
echo "ok: apt-get install ./$(basename "$deb")"

[ "$(in_throwaway norvane-render --list-presets | wc -l)" -eq 16 ] || fail "norvane-render does not run from /usr/bin"
in_throwaway man -w norvane-render | grep -qx /usr/share/man/man1/norvane-render.1.gz || fail "man does not find norvane-render"
in_throwaway test -x /usr/bin/norvane || fail "no /usr/bin/norvane"
if in_throwaway sh -c 'command -v lv2ls' >/dev/null; then
    in_throwaway env -u LV2_PATH lv2ls | grep -qxF "$uri" || fail "lv2ls does not find the installed plug-in in the system folder"
fi
echo "ok: the installed programs, man page and plug-in are found where a user looks"

in_throwaway apt-get purge --yes norvane >"$work/remove.log" 2>&1 || fail "apt-get purge failed: $(tail -n 20 "$work/remove.log")"
for path in /usr/bin/norvane /usr/bin/norvane-render /usr/lib/lv2/Norvane.lv2 /usr/lib/vst3/Norvane.vst3 \
            /usr/share/applications/norvane.desktop /usr/share/doc/norvane; do
    [ ! -e "$throwaway$path" ] || fail "$path is still there after apt-get purge"
done
! in_throwaway dpkg-query -W -f '${Status}' norvane 2>/dev/null | grep -q 'installed' || fail "dpkg still lists norvane"
echo "ok: apt-get purge removes every file"
