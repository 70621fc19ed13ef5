const std = @import("std");

/// The number of replies a thread keeps.
const limit: usize = 64;

pub fn count(words: []const u8) usize {
    var n: usize = 0;
    var it = std.mem.tokenizeScalar(u8, words, ' ');
    while (it.next()) |_| n += 1;
    return if (n > limit) limit else n;
}

pub fn main() !void {
    const stdout = std.io.getStdOut().writer();
    try stdout.print("{d} words\n", .{count("hello there")});
}
