# Shared by scripts/try-package and scripts/try-distro (sourced, not run): a fresh
# Debian chroot made by debootstrap, the file systems a program needs mounted in it,
# and its removal at the end.
#
# KELVARO_CHROOTS     folder the chroots are made in (default /var/tmp/kelvaro-chroots)
# KELVARO_MIRROR      Debian mirror (default http://deb.debian.org/debian)
# KELVARO_CHROOT_CACHE  when set, a folder where the bare system of each release is kept
#                     as a tar file after its first debootstrap, and unpacked from there
#                     the next time (the chroot is still new: nothing of an earlier run
#                     is in it)
# KELVARO_KEEP_CHROOT=1 leaves the chroot in place for a look after the run

chroots=${KELVARO_CHROOTS:-/var/tmp/kelvaro-chroots}
mirror=${KELVARO_MIRROR:-http://deb.debian.org/debian}
root=""

# new_chroot SUITE NAME [x11]: makes "$chroots/NAME-SUITE" from nothing and sets $root;
# with x11, this machine's X displays are reachable inside.
new_chroot() {
    local suite=$1 name=$2 x11=${3:-}
    command -v debootstrap >/dev/null || { echo "debootstrap is not installed" >&2; return 1; }
    root="$chroots/$name-$suite"
    mkdir -p "$chroots"
    [ ! -e "$root" ] || KELVARO_KEEP_CHROOT=0 remove_chroot
    [ ! -e "$root" ] || { echo "$root is left from an earlier run and cannot be removed" >&2; return 1; }
    local tarball=""
    [ -z "${KELVARO_CHROOT_CACHE:-}" ] || tarball="$KELVARO_CHROOT_CACHE/$suite-minbase.tar"
    if [ -n "$tarball" ] && [ -f "$tarball" ]; then
        mkdir -p "$root"
        tar -C "$root" -xf "$tarball"
    else
        debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$chroots/$name-$suite.log" 2>&1 || {
            echo "debootstrap $suite failed; see $chroots/$name-$suite.log" >&2
            return 1
        }
        if [ -n "$tarball" ]; then
            mkdir -p "$KELVARO_CHROOT_CACHE"
            tar -C "$root" -cf "$tarball.part" . && mv "$tarball.part" "$tarball"
        fi
    fi
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    if [ "$x11" = x11 ]; then
        mkdir -p "$root/tmp/.X11-unix"
        mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    fi
}

in_root() { chroot "$root" "$@"; }
apt_in_root() { in_root env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

# Unmounts everything below the chroot and removes it; a chroot that still has a file
# system mounted is left alone (removing it would reach into that file system).
remove_chroot() {
    [ -n "$root" ] && [ -d "$root" ] || return 0
    local m
    for m in $(findmnt -rn -o TARGET | grep -F "$root/" | sort -r); do
        umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true
    done
    if findmnt -rn -o TARGET | grep -qF "$root/"; then
        echo "still mounted below $root; not removed" >&2
        return 1
    fi
    if [ "${KELVARO_KEEP_CHROOT:-0}" = 1 ]; then
        echo "the chroot is kept in $root"
        return 0
    fi
    rm -rf --one-file-system "$root"
}
