#pragma once
// The Lua scripts behind each request: each runs a whole request inside Redis, so a request is
// one round trip and sees one consistent board.
//
// Keys: mt:auth:<token hash> -> player id; mt:player:<id> {name, created}; mt:board:<board> the
// sorted set (member: player id, value: see SortValue); mt:at:<board> {id -> receipt time of the
// kept best, ms}; mt:rate:<id> the player's submissions of the last minute (by time).
#include <string>

namespace mt::server::scripts {

// Applies a daily board's deadline, given on the server's clock, on Redis's own clock (the
// server's clock may be set apart from it). A deadline already past removes the board at once.
// ARGV[1] is always the server's now; `deadline` 0 means kept for ever.
inline const std::string kExpireHelper = R"lua(
local function expire_board(board, at, deadline)
  if deadline == 0 then return end
  local t = redis.call('TIME')
  local redis_now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
  local when = string.format('%d', redis_now + (deadline - tonumber(ARGV[1])))
  redis.call('PEXPIREAT', board, when)
  redis.call('PEXPIREAT', at, when)
end
local function row(board, at, id)
  return {id, redis.call('ZSCORE', board, id), redis.call('HGET', at, id) or '0',
          redis.call('HGET', 'mt:player:' .. id, 'name') or ''}
end
)lua";

// KEYS: auth, player. ARGV: now, id, name. 1, or 0 when the token is taken.
inline const std::string kCreatePlayer = R"lua(
if not redis.call('SET', KEYS[1], ARGV[2], 'NX') then return 0 end
redis.call('HSET', KEYS[2], 'name', ARGV[3], 'created', ARGV[1])
return 1
)lua";

// KEYS: auth. ARGV: now, name. The name, or false for an unknown token.
inline const std::string kRename = R"lua(
local id = redis.call('GET', KEYS[1])
if not id then return false end
redis.call('HSET', 'mt:player:' .. id, 'name', ARGV[2])
return ARGV[2]
)lua";

// Counts a submission against the player's rate limit: nil when it may go ahead, else the ms
// to wait. ARGV[1] is the server's now.
inline const std::string kRateHelper = R"lua(
local function over_rate(id, limit, window)
  local now = tonumber(ARGV[1])
  local rate = 'mt:rate:' .. id
  redis.call('ZREMRANGEBYSCORE', rate, '-inf', string.format('%d', now - window))
  local sent = redis.call('ZCARD', rate)
  if sent >= limit then
    local oldest = redis.call('ZRANGE', rate, 0, 0, 'WITHSCORES')
    return string.format('%d', tonumber(oldest[2]) + window - now)
  end
  redis.call('ZADD', rate, ARGV[1], ARGV[1] .. ':' .. sent)
  redis.call('PEXPIRE', rate, window)
  return nil
end
)lua";

// KEYS: auth, board, at. ARGV: now, value, deadline, rate limit (0: counted already by kEnter),
// rate window (ms). {'unauthorized'} | {'rate', ms to wait} | {'ok', best value, rank from 0, total}.
inline const std::string kSubmit = kExpireHelper + kRateHelper + R"lua(
local id = redis.call('GET', KEYS[1])
if not id then return {'unauthorized'} end
local limit = tonumber(ARGV[4])
if limit > 0 then
  local wait = over_rate(id, limit, tonumber(ARGV[5]))
  if wait then return {'rate', wait} end
end
if redis.call('ZADD', KEYS[2], 'GT', 'CH', ARGV[2], id) == 1 then
  redis.call('HSET', KEYS[3], id, ARGV[1])
end
expire_board(KEYS[2], KEYS[3], tonumber(ARGV[3]))
return {'ok', redis.call('ZSCORE', KEYS[2], id), redis.call('ZREVRANK', KEYS[2], id), redis.call('ZCARD', KEYS[2])}
)lua";

// Before a daily score is replayed: who sends it, whether the rate limit lets it through (it
// counts here, and kSubmit then skips the count), and how many scores sit above it.
// KEYS: auth, board. ARGV: now, value, rate limit, rate window (ms).
// {'unauthorized'} | {'rate', ms to wait} | {'ok', player id, players above the value}.
inline const std::string kEnter = kRateHelper + R"lua(
local id = redis.call('GET', KEYS[1])
if not id then return {'unauthorized'} end
local wait = over_rate(id, tonumber(ARGV[3]), tonumber(ARGV[4]))
if wait then return {'rate', wait} end
return {'ok', id, redis.call('ZCOUNT', KEYS[2], '(' .. ARGV[2], '+inf')}
)lua";

// KEYS: board, at. ARGV: now, deadline, limit. {total, rows...} (a row: id, value, at, name).
inline const std::string kTop = kExpireHelper + R"lua(
expire_board(KEYS[1], KEYS[2], tonumber(ARGV[2]))
local out = {redis.call('ZCARD', KEYS[1])}
for _, id in ipairs(redis.call('ZREVRANGE', KEYS[1], 0, tonumber(ARGV[3]) - 1)) do
  out[#out + 1] = row(KEYS[1], KEYS[2], id)
end
return out
)lua";

// KEYS: auth, board, at. ARGV: now, deadline, above, below.
// {'unauthorized'} | {'ok', total, my rank from 0 or -1, rank of the first row, rows...}.
inline const std::string kAround = kExpireHelper + R"lua(
local id = redis.call('GET', KEYS[1])
if not id then return {'unauthorized'} end
expire_board(KEYS[2], KEYS[3], tonumber(ARGV[2]))
local total = redis.call('ZCARD', KEYS[2])
local mine = redis.call('ZREVRANK', KEYS[2], id)
if not mine then return {'ok', total, -1, 0} end
local first = math.max(0, mine - tonumber(ARGV[3]))
local out = {'ok', total, mine, first}
for _, other in ipairs(redis.call('ZREVRANGE', KEYS[2], first, mine + tonumber(ARGV[4]))) do
  out[#out + 1] = row(KEYS[2], KEYS[3], other)
end
return out
)lua";

}  // namespace mt::server::scripts
