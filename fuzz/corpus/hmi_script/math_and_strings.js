let s = 'ab' + "cd"; let n = Math.max(1, Math.min(5, Math.abs(-3))); n += 2; n++; --n;
hmi.log('info', s + n);
let t = n % 2 == 0 ? 'even' : 'odd';
