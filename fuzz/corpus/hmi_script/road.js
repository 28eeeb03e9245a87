let a = hmi.read('A');
if (a > 3 && !hmi.ctx.confirmed) { hmi.write('B', a * 2 + 1); } else { hmi.toggle('C'); }
hmi.goTo('Main');
